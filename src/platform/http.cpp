/*
 * Encodes forms, edits header lists, tracks which HTTP client is in use and ties one transfer to
 * the WebRequest that awaits it. A WebRequest picks the current client when it is constructed,
 * starts on it at once, and later either takes the response or, if destroyed first, cancels. The
 * client may be destroyed before the request, so each later call first looks its address up in the
 * list of live clients. An id of 0 marks a request that was moved from or already taken.
 */
#include "platform/http.h"

#include <algorithm>
#include <cctype>

#ifndef __EMSCRIPTEN__
#include "platform/curl_http_client.h"
#endif

namespace platform {

namespace {
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A client for builds without one: every request fails at once.
class NoHttpClient : public HttpClient {
  public:
    RequestId Start(HttpRequest /*request*/) override {
        RequestId id = NextId();
        started.push_back(id);
        return id;
    }
    // Always true, so a co_await on this client does not suspend and goes straight on to Take.
    bool Finished(RequestId /*id*/) const override { return true; }
    HttpResponse Take(RequestId id) override {
        std::erase(started, id);
        HttpResponse response;
        response.error = "This build has no HTTP client";
        return response;
    }
    void Cancel(RequestId id) override { std::erase(started, id); }
    size_t Pending() const override { return started.size(); }

  private:
    std::vector<RequestId> started;
};

HttpClient* installed = nullptr;

// The built-in client's base constructor calls this, so the list is complete before that static
// client is and is destroyed after it; its destructor can still erase itself here at program exit.
std::vector<const HttpClient*>& LiveClients() {
    static std::vector<const HttpClient*> live;
    return live;
}

HttpClient& BuiltIn() {
#ifndef __EMSCRIPTEN__
    static CurlHttpClient client;
#else
    static NoHttpClient client;
#endif
    return client;
}
}  // namespace

// ---------------------------------------------------------------- forms and requests

std::string UrlEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Bytes from 0x80 up would be negative in a signed char, which isalnum does not accept and
        // which would index outside kHex. As unsigned, 0xE9 splits into 0xE and 0x9 and becomes
        // %E9.
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

void FormBody::AddField(std::string_view name, std::string_view value) {
    // Adding "a b" = "1&2" and then c = 3 gives a%20b=1%262&c=3: a plain '&' or '=' in the body is
    // always a separator.
    if (!data.empty()) data.push_back('&');
    data += UrlEncode(name);
    data.push_back('=');
    data += UrlEncode(value);
}

std::vector<HttpHeader> FormBody::Headers() const {
    return {{"Content-Type", "application/x-www-form-urlencoded"}};
}

void HttpRequest::SetHeader(std::string_view name, std::string_view value) {
    for (HttpHeader& h : headers)
        if (SameName(h.name, name)) {
            h.value = value;
            return;
        }
    headers.push_back({std::string(name), std::string(value)});
}

const std::string* HttpRequest::Header(std::string_view name) const {
    for (const HttpHeader& h : headers)
        if (SameName(h.name, name)) return &h.value;
    return nullptr;
}

HttpRequest HttpRequest::Get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
}

HttpRequest HttpRequest::Post(std::string url, const FormBody& form) {
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.body = form.Data();
    request.headers = form.Headers();
    return request;
}

// ---------------------------------------------------------------- clients

HttpClient::HttpClient() { LiveClients().push_back(this); }

HttpClient::~HttpClient() {
    std::erase(LiveClients(), this);
    if (installed == this) installed = nullptr;
}

void HttpClient::Install(HttpClient* client) { installed = client; }

HttpClient& HttpClient::Current() { return installed ? *installed : BuiltIn(); }

HttpClient::RequestId HttpClient::NextId() {
    // Incremented before use, so the first id is 1 and 0 stays free to mean no request.
    static RequestId next = 0;
    return ++next;
}

// Compares addresses without dereferencing client, so a dangling pointer may be passed. A new
// client at a destroyed one's address would match, but ids are unique across clients, so it does
// not know the old id.
bool HttpClient::Alive(const HttpClient* client) {
    const auto& live = LiveClients();
    return client && std::find(live.begin(), live.end(), client) != live.end();
}

// ---------------------------------------------------------------- awaiting

WebRequest::WebRequest(HttpRequest request)
    : client(&HttpClient::Current()), id(client->Start(std::move(request))) {}

WebRequest::~WebRequest() {
    if (id != 0 && HttpClient::Alive(client)) client->Cancel(id);
}

// A request whose client is gone counts as finished, so the waiting routine resumes and gets an
// error instead of waiting forever.
bool WebRequest::Finished() const { return id == 0 || !HttpClient::Alive(client) || client->Finished(id); }

HttpResponse WebRequest::await_resume() {
    HttpResponse response;
    if (id != 0 && HttpClient::Alive(client)) {
        response = client->Take(id);
    } else {
        response.error = "The request was not made: its HTTP client is gone";
    }
    // Keeps the destructor from cancelling a transfer that has already been taken.
    id = 0;
    return response;
}

}  // namespace platform
