// <utility> first: Boost 1.74's awaitable.hpp uses std::exchange without including it (GCC 12).
#include <utility>
//
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <ctime>
#include <list>
#include <stdexcept>
#include <thread>

#include "form.h"
#include "http_server.h"
#include "static_files.h"

namespace scores {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using std::chrono::steady_clock;

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Walks the whole of a whatever b holds; a differing length is remembered, not returned early.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char other = b.empty() ? 0 : static_cast<unsigned char>(b[i % b.size()]);
        difference |= static_cast<unsigned char>(static_cast<unsigned char>(a[i]) ^ other);
    }
    return difference == 0;
}

namespace {

// One line per answered request: time, peer, method and path, status, body bytes, microseconds.
// Buffered per thread and written in whole lines; never a header, so never the secret.
class AccessLog {
  public:
    explicit AccessLog(int fd) : fd(fd) {}
    ~AccessLog() { Flush(); }

    bool On() const { return fd >= 0; }

    void Line(const std::string& peer, std::string_view method, std::string_view target, unsigned status,
              size_t bytes, steady_clock::duration took) {
        if (fd < 0) return;
        const std::time_t now = std::time(nullptr);
        if (now != stampSecond) {
            std::tm utc{};
            gmtime_r(&now, &utc);
            std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
            stampSecond = now;
        }
        buffer += stamp;
        buffer += ' ';
        buffer += peer;
        buffer += " \"";
        Sanitized(method, 16);
        buffer += ' ';
        Sanitized(target, 256);
        buffer += "\" ";
        buffer += std::to_string(status);
        buffer += ' ';
        buffer += std::to_string(bytes);
        buffer += ' ';
        buffer += std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(took).count());
        buffer += "us\n";
        if (buffer.size() > size_t{16} * 1024) Flush();
    }

    void Flush() {
        size_t done = 0;
        while (fd >= 0 && done < buffer.size()) {
            const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        buffer.clear();
    }

  private:
    // Text from the request, kept to printable ASCII so a line cannot be forged or broken.
    void Sanitized(std::string_view text, size_t limit) {
        static const char* hex = "0123456789ABCDEF";
        for (size_t i = 0; i < text.size() && i < limit; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c > 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '%') {
                buffer += static_cast<char>(c);
            } else {
                buffer += '%';
                buffer += hex[c >> 4];
                buffer += hex[c & 15];
            }
        }
        if (text.size() > limit) buffer += "...";
    }

    int fd;
    std::string buffer;
    std::time_t stampSecond = 0;
    char stamp[32] = {};
};

struct Connection {
    explicit Connection(tcp::socket socket) : stream(std::move(socket)) {}
    beast::tcp_stream stream;
    bool idle = true;             // waiting for the first byte of a request
    std::array<char, 512> first;  // what the wait for a request reads
};

struct Worker {
    explicit Worker(int logFd) : log(logFd) {}
    asio::io_context ioc{1};
    // Keeps the thread running while it has no connection; released by Stop.
    asio::executor_work_guard<asio::io_context::executor_type> running = asio::make_work_guard(ioc);
    std::thread thread;
    std::shared_ptr<const Snapshot> list;
    AccessLog log;
    std::list<Connection*> connections;
    bool stopping = false;
    std::unique_ptr<asio::steady_timer> grace;
    std::unique_ptr<asio::steady_timer> flushTimer;
};

struct WriteResult {
    bool stored = false;
    std::shared_ptr<const Snapshot> list;
};

// A write whose completion resumes the connection's coroutine on its own thread.
template <class Handler>
class AsioWrite : public PendingWrite {
  public:
    AsioWrite(Score score, Handler handler, asio::io_context& ioc)
        : PendingWrite(std::move(score)), handler(std::move(handler)), work(asio::make_work_guard(ioc)) {}

    void Complete(bool stored, std::shared_ptr<const Snapshot> list) override {
        asio::post(work.get_executor(),
                   [h = std::move(handler), r = WriteResult{stored, std::move(list)}]() mutable {
                       std::move(h)(std::move(r));
                   });
        work.reset();
    }

  private:
    Handler handler;
    asio::executor_work_guard<asio::io_context::executor_type> work;
};

// An answer: its body is a view of a rendered list (held by list) or of text kept in owned.
struct Answer {
    http::status status = http::status::ok;
    std::string_view contentType = "text/plain; charset=utf-8";
    std::string_view body;
    std::shared_ptr<const Snapshot> list;
    std::string_view whole;  // the whole HTTP/1.1 answer, when it is one rendered with the list
    std::shared_ptr<const std::string> file;  // a static file's bytes, kept while they are sent
    std::string owned;
    bool gzip = false;  // the body is gzip-compressed (Content-Encoding)
    bool allowGetPost = false;
    bool close = false;
};

Answer Text(http::status status, std::string text) {
    Answer a;
    a.status = status;
    a.owned = std::move(text) + "\n";
    return a;
}

Answer Json(std::shared_ptr<const Snapshot> list) {
    Answer a;
    a.contentType = "application/json; charset=utf-8";
    a.body = list->json;
    a.whole = list->jsonAnswer;
    a.list = std::move(list);
    return a;
}

}  // namespace

struct ScoreServer::Impl {
    Impl(ServerOptions options, StoreWorker& store)
        : options(std::move(options)), store(store), files(this->options.webRoot) {}

    ServerOptions options;
    StoreWorker& store;
    StaticFiles files;
    int logFd = -1;
    bool ownLogFd = false;
    std::vector<std::unique_ptr<Worker>> workers;
    std::unique_ptr<tcp::acceptor> acceptor;
    std::atomic<size_t> open{0};
    std::atomic<bool> stopRequested{false};

    asio::awaitable<void> Accept();
    // Starts a session for an accepted connection on the next thread in turn, or refuses it when full.
    void Admit(tcp::socket socket, size_t& next);
    asio::awaitable<void> Session(Worker& w, tcp::socket socket);
    asio::awaitable<Answer> Handle(Worker& w, http::request<http::string_body>& request);
    asio::awaitable<void> FlushLoop(Worker& w);
    void CheckDrained(Worker& w);
};

ScoreServer::ScoreServer(ServerOptions options, StoreWorker& worker)
    : impl(std::make_unique<Impl>(std::move(options), worker)) {}

ScoreServer::~ScoreServer() {
    Stop();
    Wait();
    if (impl->ownLogFd) ::close(impl->logFd);
}

size_t ScoreServer::Connections() const { return impl->open.load(); }

uint16_t ScoreServer::Start() {
    Impl& s = *impl;
    if (s.options.secret.empty())
        throw std::runtime_error("no authorization value is set (BLOCKFALL_SCORE_AUTH)");
    if (s.options.accessLog == "-") {
        s.logFd = STDOUT_FILENO;
    } else if (s.options.accessLog != "off" && !s.options.accessLog.empty()) {
        s.logFd = ::open(s.options.accessLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
        if (s.logFd < 0) throw std::runtime_error("cannot open the access log " + s.options.accessLog);
        s.ownLogFd = true;
    }
    const unsigned threads = std::max(1u, s.options.threads);
    for (unsigned i = 0; i < threads; ++i) {
        auto w = std::make_unique<Worker>(s.logFd);
        w->list = s.store.Current();
        s.workers.push_back(std::move(w));
    }
    // Each new list reaches every thread through its own queue, ahead of the answers that follow it.
    s.store.SetPublisher([&s](const std::shared_ptr<const Snapshot>& list) {
        for (auto& w : s.workers) asio::post(w->ioc, [w = w.get(), list] { w->list = list; });
    });

    boost::system::error_code ec;
    const auto address = asio::ip::make_address(s.options.bind, ec);
    if (ec) throw std::runtime_error("--bind " + s.options.bind + " is not an IP address");
    const tcp::endpoint endpoint(address, s.options.port);
    s.acceptor = std::make_unique<tcp::acceptor>(s.workers[0]->ioc);
    s.acceptor->open(endpoint.protocol(), ec);
    if (!ec) s.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor->bind(endpoint, ec);
    if (!ec) s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + s.options.bind + ":" + std::to_string(s.options.port) +
                                 ": " + ec.message());
    const uint16_t port = s.acceptor->local_endpoint().port();

    asio::co_spawn(s.workers[0]->ioc, s.Accept(), asio::detached);
    for (auto& w : s.workers) {
        if (s.logFd >= 0) {
            w->flushTimer = std::make_unique<asio::steady_timer>(w->ioc);
            asio::co_spawn(w->ioc, s.FlushLoop(*w), asio::detached);
        }
        w->thread = std::thread([w = w.get()] {
            w->ioc.run();
            w->log.Flush();
        });
    }
    return port;
}

void ScoreServer::Stop() {
    Impl& s = *impl;
    if (s.workers.empty() || s.stopRequested.exchange(true)) return;
    asio::post(s.workers[0]->ioc, [&s] {
        boost::system::error_code ignored;
        if (s.acceptor) s.acceptor->close(ignored);
    });
    for (auto& w : s.workers) {
        asio::post(w->ioc, [&s, w = w.get()] {
            w->stopping = true;
            w->running.reset();
            if (w->flushTimer) w->flushTimer->cancel();
            for (Connection* c : w->connections) {
                boost::system::error_code ignored;
                if (c->idle) c->stream.socket().close(ignored);
            }
            // Whatever is still running when the grace ends is cut off.
            w->grace = std::make_unique<asio::steady_timer>(w->ioc, s.options.shutdownGrace);
            w->grace->async_wait([w](boost::system::error_code ec) {
                if (!ec) w->ioc.stop();
            });
            s.CheckDrained(*w);
        });
    }
}

void ScoreServer::Impl::CheckDrained(Worker& w) {
    if (w.stopping && w.connections.empty() && w.grace) w.grace->cancel();
}

void ScoreServer::Wait() {
    for (auto& w : impl->workers)
        if (w->thread.joinable()) w->thread.join();
}

asio::awaitable<void> ScoreServer::Impl::FlushLoop(Worker& w) {
    boost::system::error_code ec;
    while (!w.stopping) {
        w.flushTimer->expires_after(std::chrono::milliseconds(250));
        co_await w.flushTimer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
        w.log.Flush();
    }
}

void ScoreServer::Impl::Admit(tcp::socket socket, size_t& next) {
    boost::system::error_code ec;
    if (open.load() >= options.maxConnections) {
        // Full: a short refusal written without waiting, then the connection is closed.
        static constexpr std::string_view busy =
            "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        socket.non_blocking(true, ec);
        socket.write_some(asio::buffer(busy), ec);
        socket.close(ec);
        return;
    }
    ++open;
    Worker& target = *workers[next];
    next = (next + 1) % workers.size();
    asio::co_spawn(target.ioc, Session(target, std::move(socket)), asio::detached);
}

asio::awaitable<void> ScoreServer::Impl::Accept() {
    size_t next = 0;
    boost::system::error_code ec;
    asio::steady_timer pause(workers[0]->ioc);
    // Accepts without waiting too (below): what is waiting is taken at once.
    acceptor->non_blocking(true, ec);
    while (acceptor->is_open()) {
        tcp::socket socket = co_await acceptor->async_accept(workers[next]->ioc,
                                                             asio::redirect_error(asio::use_awaitable, ec));
        if (ec == asio::error::operation_aborted || !acceptor->is_open()) break;
        if (ec) {
            // Out of descriptors or memory: give the open connections a moment to end.
            pause.expires_after(std::chrono::milliseconds(50));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        Admit(std::move(socket), next);
        // The others already waiting, in one go: one at a time, each behind a whole turn of this
        // thread's busy queue, a crowd arriving together would wait seconds for its last ones.
        for (int more = 0; more < 256; ++more) {
            tcp::socket waiting(workers[next]->ioc);
            acceptor->accept(waiting, ec);
            if (ec) break;  // none left (or an error, which the next wait reports)
            Admit(std::move(waiting), next);
        }
    }
}

asio::awaitable<void> ScoreServer::Impl::Session(Worker& w, tcp::socket socket) {
    boost::system::error_code ec;
    socket.set_option(tcp::no_delay(true), ec);
    const std::string peer = socket.remote_endpoint(ec).address().to_string();
    Connection c(std::move(socket));
    const auto self = w.connections.insert(w.connections.end(), &c);
    auto redirect = asio::redirect_error(asio::use_awaitable, ec);
    beast::flat_buffer buffer(options.headerLimit + options.bodyLimit + 4096);
    bool lingering = false;

    while (!w.stopping) {
        http::request_parser<http::string_body> parser;
        parser.header_limit(static_cast<uint32_t>(options.headerLimit));
        parser.body_limit(options.bodyLimit);

        // Waiting for a request: the idle limit. Receiving it: the request limit, from its first byte.
        c.idle = true;
        if (buffer.size() == 0) {
            // Waiting costs no buffer: the first bytes land in the connection's small one, and the
            // buffer of a request is made when they have come, and let go again after the answer.
            buffer.shrink_to_fit();
            c.stream.expires_after(options.idleTimeout);
            const size_t n = co_await c.stream.async_read_some(asio::buffer(c.first), redirect);
            if (ec) break;
            buffer.commit(asio::buffer_copy(buffer.prepare(n), asio::buffer(c.first.data(), n)));
        }
        c.idle = false;
        const auto started = steady_clock::now();
        c.stream.expires_after(options.requestTimeout);
        co_await http::async_read_header(c.stream, buffer, parser, redirect);
        if (!ec && !parser.is_done()) {
            if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
                static constexpr std::string_view proceed = "HTTP/1.1 100 Continue\r\n\r\n";
                co_await asio::async_write(c.stream, asio::buffer(proceed), redirect);
            }
            if (!ec) co_await http::async_read(c.stream, buffer, parser, redirect);
        }

        Answer answer;
        if (ec) {
            // Broken or too slow: nothing to answer. Too large or malformed: say so, then close.
            if (ec == http::error::body_limit)
                answer = Text(http::status::payload_too_large, "the body is larger than 4 KiB");
            else if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
                answer = Text(http::status::request_header_fields_too_large, "the headers are too large");
            else if (ec.category() == http::make_error_code(http::error::bad_target).category() &&
                     ec != http::error::end_of_stream && ec != http::error::partial_message)
                answer = Text(http::status::bad_request, "malformed request");
            else
                break;
            answer.close = true;
            lingering = true;
        } else {
            answer = co_await Handle(w, parser.get());
        }

        const auto& request = parser.get();
        const bool keepAlive = !ec && !answer.close && request.keep_alive() && !w.stopping;
        if (!answer.owned.empty()) answer.body = answer.owned;

        const std::string_view method =
            ec ? std::string_view("-") : std::string_view(request.method_string());
        // The path only: a query string is not ours to keep.
        std::string_view target = ec ? std::string_view("-") : std::string_view(request.target());
        if (const size_t query = target.find('?'); query != std::string_view::npos)
            target = target.substr(0, query);
        c.stream.expires_after(options.requestTimeout);
        if (!answer.whole.empty() && keepAlive && request.version() == 11) {
            co_await asio::async_write(c.stream, asio::buffer(answer.whole), redirect);
        } else {
            http::response<http::span_body<const char>> response{answer.status, ec ? 11 : request.version()};
            response.set(http::field::content_type, answer.contentType);
            if (answer.allowGetPost) response.set(http::field::allow, "GET, POST");
            if (answer.contentType.starts_with("application/json"))
                response.set(http::field::cache_control, "no-store");
            if (answer.file) response.set(http::field::cache_control, "no-cache");
            if (answer.gzip) response.set(http::field::content_encoding, "gzip");
            if (answer.file) response.set(http::field::vary, "Accept-Encoding");
            response.body() = {answer.body.data(), answer.body.size()};
            response.prepare_payload();
            response.keep_alive(keepAlive);
            co_await http::async_write(c.stream, response, redirect);
        }
        w.log.Line(peer, method, target, static_cast<unsigned>(answer.status), answer.body.size(),
                   steady_clock::now() - started);
        if (ec || !keepAlive) break;
    }

    c.stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (lingering) {
        // Refused before the whole request was read: what is left of it is read and dropped for a
        // moment, so the refusal reaches the client instead of being lost to a reset connection.
        c.stream.expires_after(std::chrono::seconds(1));
        size_t drained = 0;
        char sink[4096];
        while (drained < size_t{256} * 1024) {
            drained += co_await c.stream.async_read_some(asio::buffer(sink), redirect);
            if (ec) break;
        }
    }
    c.stream.socket().close(ec);
    w.connections.erase(self);
    --open;
    CheckDrained(w);
}

asio::awaitable<Answer> ScoreServer::Impl::Handle(Worker& w, http::request<http::string_body>& request) {
    std::string_view target = request.target();
    target = target.substr(0, target.find('?'));
    const auto method = request.method();

    const bool hallOfFame =
        target == "/hall-of-fame" || (!files.Enabled() && (target == "/" || target == "/index.html"));
    if (hallOfFame) {
        if (method != http::verb::get) {
            Answer a = Text(http::status::method_not_allowed, "only GET here");
            co_return a;
        }
        Answer a;
        a.contentType = "text/html; charset=utf-8";
        a.body = w.list->Html();
        a.whole = w.list->HtmlAnswer();
        a.list = w.list;
        co_return a;
    }
    if (target != "/score.php") {
        if (!files.Enabled()) co_return Text(http::status::not_found, "not found");
        auto file = files.Find(target, AcceptsGzip(request[http::field::accept_encoding]));
        if (!file) co_return Text(http::status::not_found, "not found");
        if (method != http::verb::get) co_return Text(http::status::method_not_allowed, "only GET here");
        Answer a;
        a.contentType = file->contentType;
        a.body = *file->bytes;
        a.file = std::move(file->bytes);
        a.gzip = file->gzip;
        co_return a;
    }
    if (method != http::verb::get && method != http::verb::post) {
        Answer a = Text(http::status::method_not_allowed, "GET or POST");
        a.allowGetPost = true;
        co_return a;
    }
    // Exactly one Authorization header, equal to the secret.
    if (request.count(http::field::authorization) != 1 ||
        !ConstantTimeEquals(request[http::field::authorization], options.secret))
        co_return Text(http::status::unauthorized, "unauthorized");

    if (method == http::verb::get) co_return Json(w.list);

    PostedScore posted = DecodeScorePost(request[http::field::content_type], request.body());
    if (!posted.score) co_return Text(http::status::bad_request, posted.error);

    WriteResult result = co_await asio::async_initiate<decltype(asio::use_awaitable), void(WriteResult)>(
        [&](auto handler) {
            using Handler = decltype(handler);
            store.Submit(
                std::make_unique<AsioWrite<Handler>>(std::move(*posted.score), std::move(handler), w.ioc));
        },
        asio::use_awaitable);
    if (!result.stored) co_return Text(http::status::service_unavailable, "the score store is unavailable");
    co_return Json(std::move(result.list));
}

}  // namespace scores
