// The score server run inside the test: a store of either kind, the store worker and the HTTP
// server on a free loopback port. Redis stores use the server that ./dev test starts
// (BLOCKFALL_TEST_REDIS=redis://127.0.0.1:PORT), each under keys of its own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "http_client.h"
#include "http_server.h"
#include "online/score.h"
#include "score_store.h"

inline const std::string TestSecret = "dGVzdC1zZWNyZXQtb2YtdGhlLXNjb3JlLXNlcnZlciE=";

// The Redis address for tests, or empty when none was started.
inline std::string TestRedis() {
    const char* address = std::getenv("BLOCKFALL_TEST_REDIS");
    return address ? address : "";
}

// A folder of its own for a test, removed with what it holds.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "blockfall-scores-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }

  private:
    std::filesystem::path path;
};

// Names one store: "sqlite" (a file in folder) or "redis" (fresh keys on the test Redis). Tests of
// Redis are skipped when no Redis was started for them.
inline std::string StoreSpec(const std::string& kind, const TempFolder& folder) {
    if (kind == "sqlite") return "sqlite:" + folder / "scores.db";
    return TestRedis();
}
inline std::string FreshPrefix() {
    static std::atomic<int> counter{0};
    return "test:" + std::to_string(::getpid()) + ":" + std::to_string(std::random_device{}()) + ":" +
           std::to_string(counter++) + ":";
}
#define SKIP_WITHOUT_REDIS(kind)                  \
    if ((kind) == "redis" && TestRedis().empty()) \
    GTEST_SKIP() << "no Redis for the tests: ./dev test starts one (BLOCKFALL_TEST_REDIS)"

struct RunningServer {
    RunningServer(std::unique_ptr<scores::ScoreStore> store, scores::ServerOptions options = Options())
        : worker(std::move(store), "Blockfall"), server(std::move(options), worker) {
        worker.Start();
        port = server.Start();
    }
    ~RunningServer() {
        server.Stop();
        server.Wait();
        worker.Stop();
    }
    static scores::ServerOptions Options() {
        scores::ServerOptions options;
        options.port = 0;
        options.threads = 2;
        options.secret = TestSecret;
        options.accessLog = "off";
        return options;
    }

    scores::StoreWorker worker;
    scores::ScoreServer server;
    uint16_t port = 0;
};

inline std::string Guid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n, n);
    return text;
}

inline std::string GetList(const std::string& secret = TestSecret) {
    return RequestText("GET", "/score.php", {{"Authorization", secret}});
}
inline std::string PostScore(const std::string& json, const std::string& secret = TestSecret) {
    return RequestText("POST", "/score.php",
                       {{"Content-Type", "application/x-www-form-urlencoded"}, {"Authorization", secret}},
                       FormBody(json));
}
inline std::string PostScore(const Score& score) { return PostScore(ToJson(score)); }
