// HTTP requests awaited from a routine. One client is installed for the whole program, like the audio
// device; transfers proceed as the frames pass (the client is stepped once a frame on the frame
// thread, never blocking it) and a routine waits for its request with co_await:
//
//     platform::Routine Fetch(std::string url) {
//         platform::HttpRequest request = platform::HttpRequest::Get(url);
//         request.SetHeader("Authorization", secret);
//         platform::HttpResponse response = co_await platform::Send(std::move(request));
//         if (response.Succeeded()) Use(response.body);
//     }
//     StartRoutine(Fetch(url));
//
// A request belongs to the routine that awaits it: when the routine ends early (its object is
// deactivated or destroyed, the scene reloads) the transfer is cancelled and released, and the code
// after the co_await never runs. With no client installed, desktop and headless builds use a built-in
// one (libcurl); a build without it fails every request with an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/routine.h"

namespace platform {

struct HttpHeader {
    std::string name, value;
    friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

// A URL-encoded form body (application/x-www-form-urlencoded, UTF-8): fields in the order added.
class FormBody {
  public:
    void AddField(std::string_view name, std::string_view value);
    // The encoded body: name=value pairs joined by '&', every byte outside A-Z a-z 0-9 - . _ ~ as %XX.
    const std::string& Data() const { return data; }
    // The form's own headers: its Content-Type.
    std::vector<HttpHeader> Headers() const;

  private:
    std::string data;
};

// Every byte of text outside A-Z a-z 0-9 - . _ ~ written as %XX (a space too).
std::string UrlEncode(std::string_view text);

struct HttpRequest {
    std::string method = "GET";  // GET or POST (any other is sent as given)
    std::string url;             // http:// or https:// only
    std::vector<HttpHeader> headers;
    std::string body;                  // sent with a POST
    float connectTimeoutSeconds = 10;  // until connected; 0: the client's default
    float timeoutSeconds = 30;         // the whole transfer; 0: no limit
    // https: a PEM file of the certificates to trust in place of the system's (a server with a
    // certificate of its own); empty: the system's. Certificates are always verified.
    std::string trustedCertificates;
    // The largest answer body taken, in bytes; a larger one ends the transfer with the error "The
    // answer is larger than N bytes". 0: no limit.
    size_t maxResponseBytes = 0;

    // Sets a header, replacing one of the same name (names match in any case).
    void SetHeader(std::string_view name, std::string_view value);
    // The value of a header (any case), or null.
    const std::string* Header(std::string_view name) const;

    static HttpRequest Get(std::string url);
    // A POST of the form: its body and its Content-Type header.
    static HttpRequest Post(std::string url, const FormBody& form);
};

struct HttpResponse {
    long status = 0;  // the HTTP status, 0 when no answer came
    std::string body;
    // Empty when the request succeeded. Otherwise why not: the transport's failure ("Failed to
    // connect to 127.0.0.1 port 9 after 1 ms: Couldn't connect to server", "Operation timed out after
    // ...") or, for an
    // answer with an error status (400 and above), "HTTP error 404". The body of an error answer is
    // kept.
    std::string error;

    bool Succeeded() const { return error.empty(); }
};

// The engine's HTTP client: implemented with libcurl on the desktop (CurlHttpClient) and by the
// browser's fetch on the web. Every call is made on the frame thread.
class HttpClient {
  public:
    using RequestId = uint64_t;  // never 0

    HttpClient();
    virtual ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a transfer and returns at once; it proceeds as frames pass. A request that cannot start
    // (a bad URL) finishes at once with an error.
    virtual RequestId Start(HttpRequest request) = 0;
    // Whether the transfer has ended (also for an id this client does not know).
    virtual bool Finished(RequestId id) const = 0;
    // The response of a finished transfer, which is released; for an unknown id, an error response.
    virtual HttpResponse Take(RequestId id) = 0;
    // Stops and releases a transfer, finished or not; nothing for an unknown id. No answer is ever
    // given for it.
    virtual void Cancel(RequestId id) = 0;
    // Transfers started and not yet taken or cancelled.
    virtual size_t Pending() const = 0;

    // Makes client the one used from now on; null puts the built-in one back. Not owned; a client
    // destroyed while installed uninstalls itself.
    static void Install(HttpClient* client);
    static HttpClient& Current();
    // A new id, unique across every client of the program (so an id never reaches the wrong client).
    static RequestId NextId();
    // Whether client is a client that still exists.
    static bool Alive(const HttpClient* client);
};

// A request in flight, owned by the routine that awaits it; destroying it cancels the transfer.
// Start one with Send and co_await it once.
class [[nodiscard]] WebRequest {
  public:
    explicit WebRequest(HttpRequest request);
    WebRequest(WebRequest&& other) noexcept
        : client(std::exchange(other.client, nullptr)), id(std::exchange(other.id, 0)) {}
    WebRequest& operator=(WebRequest&&) = delete;
    WebRequest(const WebRequest&) = delete;
    ~WebRequest();

    bool Finished() const;

    bool await_ready() const { return Finished(); }
    void await_suspend(Routine::Handle h) const noexcept { WaitUntilReady(h, &IsFinished, this); }
    HttpResponse await_resume();

  private:
    static bool IsFinished(const void* request) {
        return static_cast<const WebRequest*>(request)->Finished();
    }
    HttpClient* client;
    HttpClient::RequestId id;
};

// Starts request on the installed client; co_await the result for the response.
inline WebRequest Send(HttpRequest request) { return WebRequest(std::move(request)); }

}  // namespace platform
