// A scripted HTTP client, for tests that want no network: it installs itself when made and
// uninstalls itself when destroyed. It records every request; nothing is answered until the test
// says so (or its responder answers at once).
//     platform::ScriptedHttpClient http;
//     ... the game sends a request ...
//     http.Reply(0, 200, "{\"scores\":[]}");  // the next frame's routines see the answer
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http.h"

namespace platform {

class ScriptedHttpClient : public HttpClient {
  public:
    ScriptedHttpClient() { Install(this); }

    struct Sent {
        RequestId id = 0;
        HttpRequest request;
        std::optional<HttpResponse> response;  // set once answered
        bool taken = false;                    // the answer was collected by its awaiter
        bool cancelled = false;                // abandoned before the answer was collected
    };
    std::vector<Sent> sent;  // every request, in the order started
    // When set, asked as each request starts: an answer given is the request's at once; none leaves
    // it waiting for the test.
    std::function<std::optional<HttpResponse>(const HttpRequest&)> responder;

    // Answers the index-th request (an answer to one cancelled or answered before is ignored).
    void Answer(size_t index, HttpResponse response) {
        Sent& s = sent.at(index);
        if (!s.cancelled && !s.response) s.response = std::move(response);
    }
    void Reply(size_t index, long status, std::string body) {
        HttpResponse r;
        r.status = status;
        r.body = std::move(body);
        if (status >= 400) r.error = "HTTP error " + std::to_string(status);
        Answer(index, std::move(r));
    }
    void Fail(size_t index, std::string error) {
        HttpResponse r;
        r.error = std::move(error);
        Answer(index, std::move(r));
    }
    // Requests started and neither collected nor cancelled.
    size_t Pending() const override {
        size_t n = 0;
        for (const Sent& s : sent) n += (!s.taken && !s.cancelled) ? 1 : 0;
        return n;
    }

    RequestId Start(HttpRequest request) override {
        Sent s;
        s.id = NextId();
        if (responder) s.response = responder(request);
        s.request = std::move(request);
        sent.push_back(std::move(s));
        return sent.back().id;
    }
    bool Finished(RequestId id) const override {
        const Sent* s = Find(id);
        return !s || s->cancelled || s->taken || s->response.has_value();
    }
    HttpResponse Take(RequestId id) override {
        Sent* s = Find(id);
        if (!s || s->cancelled || s->taken || !s->response) {
            HttpResponse r;
            r.error = "The request is not one this client has finished";
            return r;
        }
        s->taken = true;
        return *s->response;
    }
    void Cancel(RequestId id) override {
        if (Sent* s = Find(id); s && !s->taken) s->cancelled = true;
    }

  private:
    const Sent* Find(RequestId id) const {
        for (const Sent& s : sent)
            if (s.id == id) return &s;
        return nullptr;
    }
    Sent* Find(RequestId id) { return const_cast<Sent*>(std::as_const(*this).Find(id)); }
};

}  // namespace platform
