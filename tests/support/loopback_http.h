// A small HTTP server on 127.0.0.1 for the tests of the game's requests: it serves on its own thread
// while it lives, records every request it receives and answers with what the test set.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer {
  public:
    struct Received {
        std::string method, path, query, body;
        httplib::Headers headers;
        bool Has(const std::string& name) const { return headers.count(name) > 0; }
        std::string Header(const std::string& name) const {
            auto found = headers.find(name);
            return found == headers.end() ? std::string("(none)") : found->second;
        }
        // The value of a form field of a URL-encoded body.
        std::string Field(const std::string& name) const {
            httplib::Params params;
            httplib::detail::parse_query_text(body, params);
            auto found = params.find(name);
            return found == params.end() ? std::string("(none)") : found->second;
        }
    };

    // What the next answers are: status, body, and a delay before answering (a server that hangs).
    struct Answer {
        int status = 200;
        std::string body = "{\"scores\":[]}";
        std::chrono::milliseconds delay{0};
    };

    LoopbackHttpServer() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            Answer a;
            {
                std::lock_guard<std::mutex> lock(mutex);
                std::string query;
                for (const auto& [k, v] : req.params) {
                    if (!query.empty()) query += '&';
                    query += k;
                    query += '=';
                    query += v;
                }
                received.push_back(
                    {req.method, req.path, req.method == "GET" ? query : "", req.body, req.headers});
                a = answer;
            }
            for (auto waited = std::chrono::milliseconds(0); waited < a.delay && !stopping;
                 waited += std::chrono::milliseconds(10))
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.status = a.status;
            res.set_content(a.body, "application/json");
        };
        server.Get(".*", handle);
        server.Post(".*", handle);
        server.set_keep_alive_max_count(1);  // one request a connection: stopping waits for no kept one
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Stopping a server that has not begun to listen would leave it listening for good.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackHttpServer() {
        stopping = true;
        server.stop();
        thread.join();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string Url(const std::string& path = "/score.php") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    void SetAnswer(Answer a) {
        std::lock_guard<std::mutex> lock(mutex);
        answer = std::move(a);
    }
    std::vector<Received> Requests() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    size_t RequestCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return received.size();
    }

  private:
    httplib::Server server;
    std::mutex mutex;
    Answer answer;
    std::vector<Received> received;
    std::atomic<bool> stopping{false};
    std::thread thread;
    int port = 0;
};
