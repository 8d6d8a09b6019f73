// A small blocking HTTP/1.1 client over one loopback TCP connection, for driving the score server
// byte by byte: whole requests, partial ones, slow ones, and checks of when the server hangs up.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpReply {
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// The bytes of one request. Headers are sent as given, so a test can send them twice or not at all.
inline std::string RequestText(std::string_view method, std::string_view target,
                               const std::vector<std::pair<std::string, std::string>>& headers,
                               std::string_view body = {}, bool contentLength = true) {
    std::string text(method);
    text.append(" ").append(target).append(" HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    for (const auto& [name, value] : headers) text.append(name).append(": ").append(value).append("\r\n");
    if (contentLength && (!body.empty() || method == "POST"))
        text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    text += "\r\n";
    text += body;
    return text;
}

// The form body a client posts: data=<the JSON, percent-encoded>.
inline std::string FormBody(std::string_view json) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "data=";
    for (unsigned char c : json) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

class TestConnection {
  public:
    explicit TestConnection(uint16_t port) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            fd = -1;
        }
        int one = 1;
        if (fd >= 0) ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    ~TestConnection() {
        if (fd >= 0) ::close(fd);
    }
    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;

    bool Connected() const { return fd >= 0; }

    // False when the server has closed the connection (or resets it).
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }

    // The next whole reply, or none when the connection ends or nothing complete comes in time.
    std::optional<HttpReply> Read(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        size_t headerEnd;
        while ((headerEnd = pending.find("\r\n\r\n")) == std::string::npos)
            if (!Fill(deadline)) return std::nullopt;
        HttpReply reply;
        const std::string head = pending.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string statusLine = head.substr(0, lineEnd);
        if (statusLine.size() < 12 || statusLine.compare(0, 5, "HTTP/") != 0) return std::nullopt;
        reply.status = std::stoi(statusLine.substr(9, 3));
        while (lineEnd != std::string::npos) {
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line =
                head.substr(lineEnd + 2, next == std::string::npos ? next : next - lineEnd - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                size_t start = colon + 1;
                while (start < line.size() && line[start] == ' ') ++start;
                reply.headers[name] = line.substr(start);
            }
            lineEnd = next;
        }
        const size_t length =
            reply.headers.count("content-length") ? std::stoul(reply.headers["content-length"]) : 0;
        const size_t bodyStart = headerEnd + 4;
        while (pending.size() < bodyStart + length)
            if (!Fill(deadline)) return std::nullopt;
        reply.body = pending.substr(bodyStart, length);
        pending.erase(0, bodyStart + length);
        return reply;
    }

    // True when the server closes the connection within the timeout (bytes before the end are dropped).
    bool ClosedWithin(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const int r = Wait(deadline);
            if (r <= 0) return false;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return true;
        }
    }

    // Sends one request and reads its reply.
    std::optional<HttpReply> Exchange(std::string_view request) {
        if (!Send(request)) return std::nullopt;
        return Read();
    }

  private:
    // Milliseconds left > 0 and readable: 1; timed out: 0.
    int Wait(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return 0;
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, static_cast<int>(left.count()));
    }
    bool Fill(std::chrono::steady_clock::time_point deadline) {
        if (Wait(deadline) <= 0) return false;
        char buffer[16384];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int fd = -1;
    std::string pending;
};
