// The HTTP side of the score server: one io_context per thread, a coroutine per connection.
//   GET  /score.php  the ranked list as JSON (needs the Authorization header)
//   POST /score.php  records the form field "data" (the JSON of one Score), answers the list
//   GET  /           the public hall-of-fame page, or with a web folder the browser game's page
//   GET  /hall-of-fame  the public hall-of-fame page
//   GET  /FILE       with a web folder: the browser game's files (static_files.h)
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "store_worker.h"

namespace scores {

struct ServerOptions {
    std::string bind = "127.0.0.1";
    uint16_t port = 8080;  // 0 picks a free port (see Start)
    unsigned threads = 2;
    std::string secret;  // the Authorization value both requests must carry; never logged
    size_t maxConnections = 10000;
    size_t headerLimit = size_t{8} * 1024;             // bytes of request line and headers
    size_t bodyLimit = size_t{4} * 1024;               // bytes of body; more is answered 413
    std::chrono::milliseconds idleTimeout{30'000};     // a kept-alive connection with no request
    std::chrono::milliseconds requestTimeout{10'000};  // to receive one request, or send one answer
    std::chrono::milliseconds shutdownGrace{5'000};    // answers in flight at Stop get this long
    std::string accessLog = "-";                       // "-" standard output, "off", or a file to append to
    std::string webRoot;  // the browser game's folder, served at / (empty: the hall of fame is at /)
};

class ScoreServer {
  public:
    // The server answers POSTs through worker, which must outlive it and be started by the caller.
    ScoreServer(ServerOptions options, StoreWorker& worker);
    ~ScoreServer();
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    // Binds, starts the threads and answers the port it listens on. Throws std::runtime_error with a
    // message for the operator when it cannot listen.
    uint16_t Start();
    // Stops accepting, closes idle connections, lets requests in flight be answered (at most
    // shutdownGrace), then lets the threads end. Any thread; returns at once.
    void Stop();
    // Waits for the threads to end (after Stop).
    void Wait();

    // Open connections now.
    size_t Connections() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// Compares the two texts in a time that depends only on their lengths, not on where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace scores
