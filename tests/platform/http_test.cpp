// HTTP requests awaited from routines, against a real server the test starts on 127.0.0.1.
#include "platform/http.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "platform/curl_http_client.h"
#include "platform/headless/scripted_http.h"
#include "support/scene_fixture.h"
#include "support/temp_data_dir.h"

using namespace platform;

namespace {

// A loopback server on a free port, serving on its own thread while the test lives.
class LoopbackServer {
  public:
    LoopbackServer() {
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello there", "text/plain");
        });
        server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            lastBody = req.body;
            lastContentType = req.get_header_value("Content-Type");
            lastAuthorization = req.get_header_value("Authorization");
            lastField = req.has_param("data") ? req.get_param_value("data") : "(none)";
            res.set_content("{\"scores\":[]}", "application/json");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("{\"scores\":[]}", "application/json");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            ++slowRequests;
            for (int i = 0; i < 100 && !stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
            ++slowAnswers;
        });
        server.set_keep_alive_timeout(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });  // bound: connections queue till then
        // Stopping a server that has not begun to listen would leave it listening for good.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    std::string lastBody, lastContentType, lastAuthorization, lastField;
    std::atomic<int> slowRequests{0}, slowAnswers{0};

  private:
    httplib::Server server;
    std::atomic<bool> stopping{false};
    std::thread thread;
    int port = 0;
};

// A loopback port nobody listens on: one the system just gave out and took back.
int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        ADD_FAILURE() << "no free loopback port";
    ::close(fd);
    return ntohs(address.sin_port);
}

// Awaits one request and keeps what came back.
class Fetcher : public Component {
  public:
    std::optional<HttpResponse> response;
    int* answers = nullptr;  // counts the answers, outliving this component

    Routine Fetch(HttpRequest request) {
        HttpResponse r = co_await Send(std::move(request));
        if (answers) ++*answers;
        response = std::move(r);
    }
};

class HttpTest : public SceneTest {
  protected:
    HttpTest() {
        HttpClient::Install(&client);
        scene.Load([this](Scene& s) {
            fetcher = &s.CreateObject("Fetcher").AddComponent<Fetcher>();
            fetcher->answers = &answers;
        });
    }
    ~HttpTest() override {
        scene.Load([](Scene&) {});
        HttpClient::Install(nullptr);
    }
    // Frames pass (a millisecond of real time apart, so the server's thread gets to answer) until
    // done() holds or ten seconds have gone; gives the frames it took.
    template <typename F>
    int StepUntil(F done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int frames = 0;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Step();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return frames;
    }
    const HttpResponse& Await(HttpRequest request) {
        fetcher->response.reset();
        fetcher->StartRoutine(fetcher->Fetch(std::move(request)));
        StepUntil([&] { return fetcher->response.has_value(); });
        EXPECT_TRUE(fetcher->response.has_value()) << "no answer within ten seconds";
        if (!fetcher->response) fetcher->response.emplace();
        return *fetcher->response;
    }

    LoopbackServer server;  // made before the client and gone after it, so no kept connection holds it
    CurlHttpClient client;
    Fetcher* fetcher = nullptr;
    int answers = 0;
};

}  // namespace

TEST(FormBodyTest, FieldsAreUrlEncodedInOrder) {
    FormBody form;
    form.AddField("data", "{\"name\":\"Zoé & co\",\"value\":1.5}");
    form.AddField("x y", "~a-b_c.d");
    EXPECT_EQ(form.Data(),
              "data=%7B%22name%22%3A%22Zo%C3%A9%20%26%20co%22%2C%22value%22%3A1.5%7D&x%20y=~a-b_c.d");
    HttpRequest post = HttpRequest::Post("http://x/score.php", form);
    EXPECT_EQ(post.method, "POST");
    post.SetHeader("authorization", "one");
    post.SetHeader("Authorization", "two");  // replaces, whatever the case
    EXPECT_EQ(post.headers, (std::vector<HttpHeader>{{"Content-Type", "application/x-www-form-urlencoded"},
                                                     {"authorization", "two"}}));
}

TEST_F(HttpTest, GetGivesStatusAndBodyOnTheFrameThread) {
    const HttpResponse& r = Await(HttpRequest::Get(server.Url("/hello")));
    EXPECT_TRUE(r.Succeeded()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello there");
    EXPECT_EQ(client.Pending(), 0u);  // taken and released
}

TEST_F(HttpTest, PostSendsTheFormAndHeadersAsGiven) {
    FormBody form;
    form.AddField("data", "{\"id\":\"a\",\"name\":\"Zoé & co\",\"value\":12}");
    HttpRequest request = HttpRequest::Post(server.Url("/echo"), form);
    request.SetHeader("Authorization", "c2VjcmV0IHZhbHVlIG9mIGZvcnR5LWZvdXIgY2hhcnM=");
    const HttpResponse& r = Await(std::move(request));
    EXPECT_TRUE(r.Succeeded()) << r.error;
    EXPECT_EQ(r.body, "{\"scores\":[]}");
    EXPECT_EQ(server.lastContentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(server.lastAuthorization, "c2VjcmV0IHZhbHVlIG9mIGZvcnR5LWZvdXIgY2hhcnM=");
    EXPECT_EQ(server.lastBody, form.Data());
    EXPECT_EQ(server.lastField, "{\"id\":\"a\",\"name\":\"Zoé & co\",\"value\":12}");
}

TEST_F(HttpTest, FailuresComeBackAsErrorTexts) {
    // An error status keeps its body but reports an error.
    const HttpResponse& missing = Await(HttpRequest::Get(server.Url("/missing")));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error, "HTTP error 404");
    EXPECT_EQ(missing.body, "{\"scores\":[]}");

    // A port nobody listens on: refused within a few frames, the frames going on meanwhile.
    fetcher->response.reset();
    const int closedPort = ClosedPort();
    fetcher->StartRoutine(
        fetcher->Fetch(HttpRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/score.php")));
    int frames = StepUntil([&] { return fetcher->response.has_value(); });
    ASSERT_TRUE(fetcher->response);
    EXPECT_LE(frames, 5);
    EXPECT_EQ(fetcher->response->status, 0);
    EXPECT_NE(
        fetcher->response->error.find("Failed to connect to 127.0.0.1 port " + std::to_string(closedPort)),
        std::string::npos)
        << fetcher->response->error;

    // Too slow for its time limit.
    HttpRequest slow = HttpRequest::Get(server.Url("/slow"));
    slow.timeoutSeconds = 0.2f;
    const HttpResponse& late = Await(std::move(slow));
    EXPECT_NE(late.error.find("timed out"), std::string::npos) << late.error;

    // Not a web address: refused before anything is sent.
    EXPECT_FALSE(Await(HttpRequest::Get("file:///etc/passwd")).Succeeded());
    EXPECT_FALSE(Await(HttpRequest::Get("not a url")).Succeeded());
    HttpRequest injected = HttpRequest::Get(server.Url("/hello"));
    injected.SetHeader("Authorization", "x\r\nX-Evil: 1");
    EXPECT_EQ(Await(std::move(injected)).error,
              "The header \"Authorization\" holds a line break or a colon in its name");
    EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(HttpTest, ARequestAbandonedByAReloadIsCancelledAndNeverAnswers) {
    fetcher->StartRoutine(fetcher->Fetch(HttpRequest::Get(server.Url("/slow"))));
    StepUntil([&] { return server.slowRequests > 0; });
    ASSERT_EQ(server.slowRequests, 1);
    EXPECT_EQ(client.Pending(), 1u);
    scene.RequestReload();
    Step();  // the routine dies with its object, and the transfer with the routine
    EXPECT_EQ(client.Pending(), 0u);
    EXPECT_EQ(scene.RoutineCount(), 0u);
    // The server answers after all: nothing comes back to anyone.
    StepUntil([&] { return server.slowAnswers > 0; });
    Step(10);
    EXPECT_EQ(answers, 0);
    // The new scene's requests work as before.
    EXPECT_TRUE(Await(HttpRequest::Get(server.Url("/hello"))).Succeeded());
    EXPECT_EQ(answers, 1);
}

namespace {
// A certificate for 127.0.0.1 signed by itself, made for the test (trusted by nobody).
struct SelfSigned {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    SelfSigned() {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509_set_version(cert, 2);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        if (X509_EXTENSION* san =
                X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};
}  // namespace

TEST_F(HttpTest, HttpsGoesThroughTlsAndRefusesAnUntrustedCertificate) {
    SelfSigned identity;
    httplib::SSLServer tls(identity.cert, identity.key);
    tls.set_keep_alive_max_count(1);  // one request a connection: stop() has no kept one to wait for
    tls.Get("/hello",
            [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    int port = tls.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { tls.listen_after_bind(); });
    while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const HttpResponse& r = Await(HttpRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/hello"));
    EXPECT_FALSE(r.Succeeded());
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
    EXPECT_TRUE(r.body.empty());
    // Trusted, it answers through TLS.
    TempDataDir dir("https");
    const std::string pem = (dir / "server.pem").string();
    if (FILE* f = std::fopen(pem.c_str(), "w")) {
        PEM_write_X509(f, identity.cert);
        std::fclose(f);
    }
    HttpRequest trusted = HttpRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/hello");
    trusted.trustedCertificates = pem;
    const HttpResponse& answer = Await(std::move(trusted));
    EXPECT_TRUE(answer.Succeeded()) << answer.error;
    EXPECT_EQ(answer.body, "secret");
    // And plain HTTP spoken to it is no answer either.
    EXPECT_FALSE(Await(HttpRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/hello")).Succeeded());
    tls.stop();
    serving.join();
}

namespace {
class ScriptedHttpTest : public SceneTest {
  protected:
    ScriptedHttpTest() {
        scene.Load([this](Scene& s) {
            fetcher = &s.CreateObject("Fetcher").AddComponent<Fetcher>();
            fetcher->answers = &answers;
        });
    }
    ~ScriptedHttpTest() override {
        scene.Load([](Scene&) {});
    }

    ScriptedHttpClient http;
    Fetcher* fetcher = nullptr;
    int answers = 0;
};
}  // namespace

TEST_F(ScriptedHttpTest, AnswersWhenToldAndNeverToAnAbandonedRequest) {
    fetcher->StartRoutine(fetcher->Fetch(HttpRequest::Get("http://scores.test/score.php")));
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.sent[0].request.url, "http://scores.test/score.php");
    Step(3);
    EXPECT_FALSE(fetcher->response);
    http.Reply(0, 500, "{}");
    Step();
    ASSERT_TRUE(fetcher->response);
    EXPECT_EQ(fetcher->response->status, 500);
    EXPECT_EQ(fetcher->response->error, "HTTP error 500");
    EXPECT_EQ(fetcher->response->body, "{}");
    EXPECT_EQ(http.Pending(), 0u);

    fetcher->StartRoutine(fetcher->Fetch(HttpRequest::Get("http://scores.test/score.php")));
    scene.RequestReload();
    Step();
    EXPECT_TRUE(http.sent[1].cancelled);
    http.Reply(1, 200, "late");
    Step(3);
    EXPECT_EQ(answers, 1);

    // A responder answers as the request starts: the routine goes straight on.
    http.responder = [](const HttpRequest& r) -> std::optional<HttpResponse> {
        HttpResponse response;
        response.status = 200;
        response.body = r.method;
        return response;
    };
    fetcher->StartRoutine(fetcher->Fetch(HttpRequest::Post("http://scores.test/score.php", FormBody{})));
    ASSERT_TRUE(fetcher->response);
    EXPECT_EQ(fetcher->response->body, "POST");
}
