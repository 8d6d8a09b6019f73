// The server as the game and a browser meet it: the wire format, the secret, the rules of an entry,
// and the limits a public server needs.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "server_fixture.h"

using namespace scores;
using namespace std::chrono_literals;

// Sends HTTP requests to a server running inside the test process and checks the status codes,
// bodies, access log and closing of connections. ServerTest runs its cases once on sqlite and once
// on redis, with a server built in SetUp. ServerLimits uses sqlite alone and leaves the start to
// each test, so that options can be set first. The ServerStore tests wrap a sqlite store in
// FlakyStore or StallingStore and steer it through an object they share with the wrapper, to see
// what clients are told while writes fail or hang.
class ServerTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        SKIP_WITHOUT_REDIS(GetParam());
        server = std::make_unique<RunningServer>(OpenStore(StoreSpec(GetParam(), folder), {FreshPrefix()}));
    }
    // Fetches the list on a connection of its own. The result is empty when there is no reply or
    // the status is not 200, so callers assert on it before they look inside.
    std::optional<ScoresContainer> List() {
        TestConnection c(server->port);
        auto reply = c.Exchange(GetList());
        if (!reply || reply->status != 200) return std::nullopt;
        return ScoresContainerFromJson(reply->body);
    }
    // A missing reply becomes a default HttpReply, so a caller can compare the status directly
    // without a null check.
    HttpReply Post(const std::string& json) {
        TestConnection c(server->port);
        auto reply = c.Exchange(PostScore(json));
        return reply ? *reply : HttpReply{};
    }

    // Declared before the server on purpose: members are destroyed in reverse order, so the server
    // and its store are gone before the folder is.
    TempFolder folder;
    std::unique_ptr<RunningServer> server;
};

TEST_P(ServerTest, GetAndPostSpeakTheGamesWireFormat) {
    TestConnection c(server->port);
    auto empty = c.Exchange(GetList());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_EQ(empty->body, R"({"scores":[]})");
    EXPECT_EQ(empty->Header("content-type"), "application/json; charset=utf-8");

    auto posted = c.Exchange(
        PostScore(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Ann & Bob","value":1234})"));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200);
    // The value was posted as 1234 and comes back as 1234.0, since values are doubles; the
    // comparison is of the exact text, so a change in number formatting or key order fails here.
    EXPECT_EQ(
        posted->body,
        R"({"scores":[{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Ann & Bob","value":1234.0}]})");
    auto again = c.Exchange(GetList());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, posted->body);
}

TEST_P(ServerTest, EveryListRequestNeedsExactlyTheSecret) {
    const std::string post = FormBody(ToJson(Score{Guid(1), "Ann", 5}));
    // Near misses as well as plain errors: one character too many, one too few, a scheme in front,
    // and the header sent twice. Two headers are refused even when both hold the right secret, so
    // the server may not simply pick one of them.
    const std::vector<std::vector<std::pair<std::string, std::string>>> refused = {
        {},
        {{"Authorization", ""}},
        {{"Authorization", "wrong"}},
        {{"Authorization", TestSecret + "x"}},
        {{"Authorization", TestSecret.substr(0, TestSecret.size() - 1)}},
        {{"Authorization", "Bearer " + TestSecret}},
        {{"Authorization", TestSecret}, {"Authorization", TestSecret}},
        {{"Authorization", "wrong"}, {"Authorization", TestSecret}},
    };
    for (const auto& headers : refused) {
        TestConnection c(server->port);
        auto get = c.Exchange(RequestText("GET", "/score.php", headers));
        ASSERT_TRUE(get);
        EXPECT_EQ(get->status, 401);
        EXPECT_EQ(get->body.find("scores"), std::string::npos);
        auto form = headers;
        form.push_back({"Content-Type", "application/x-www-form-urlencoded"});
        // The entry itself is valid, so the header alone is what keeps it out; the empty list at
        // the end shows that it was not stored despite the 401.
        auto posted = c.Exchange(RequestText("POST", "/score.php", form, post));
        ASSERT_TRUE(posted);
        EXPECT_EQ(posted->status, 401);
    }
    auto list = List();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->scores.empty());
}

TEST_P(ServerTest, MalformedEntriesAreRefusedAndChangeNothing) {
    const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // Builds the JSON by hand so that the value goes in as raw text; that allows a quoted number,
    // NaN or 1e400, which a Score holding a double could not express.
    auto score = [&](const std::string& i, const std::string& name, const std::string& value) {
        return "{\"id\":\"" + i + "\",\"name\":\"" + name + "\",\"value\":" + value + "}";
    };
    // Each entry breaks one rule. The long name has 17 characters, 9007199254740994 is 2^53 + 2,
    // the next double above 2^53, and 1e400 overflows a double. The doubled backslashes reach the
    // server as JSON escapes, so the tab, the NUL and the lone surrogate appear only once the JSON
    // is decoded.
    const std::string refused[] = {
        score("not-a-guid", "Ann", "5"),
        score(id.substr(1), "Ann", "5"),
        score(id, "", "5"),
        score(id, "Seventeen chars!!", "5"),
        score(id, "tab\\there", "5"),
        score(id, "nul\\u0000", "5"),
        score(id, "\\ud800", "5"),
        score(id, "Ann", "-1"),
        score(id, "Ann", "9007199254740994"),
        score(id, "Ann", "1e400"),
        score(id, "Ann", "\"5\""),
        score(id, "Ann", "null"),
        score(id, "Ann", "NaN"),
        R"({"id":")" + id + R"(","name":"Ann"})",
        "[1,2,3]",
        "not json",
        "",
    };
    for (const std::string& json : refused) EXPECT_EQ(Post(json).status, 400) << json;

    // A body that is not the one form field.
    const std::vector<std::pair<std::string, std::string>> bodies = {
        {"application/json", score(id, "Ann", "5")},
        {"application/x-www-form-urlencoded", "datum=" + FormBody(score(id, "Ann", "5")).substr(5)},
        {"application/x-www-form-urlencoded",
         FormBody(score(id, "Ann", "5")) + "&" + FormBody(score(id, "Eve", "6"))},
        {"application/x-www-form-urlencoded", "data=%7"},
        {"text/plain", FormBody(score(id, "Ann", "5"))},
    };
    for (const auto& [type, body] : bodies) {
        TestConnection c(server->port);
        auto reply = c.Exchange(
            RequestText("POST", "/score.php", {{"Content-Type", type}, {"Authorization", TestSecret}}, body));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 400) << type << " " << body;
    }
    auto list = List();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->scores.empty());
}

TEST_P(ServerTest, OneEntryPerIdWithItsBestValue) {
    const std::string a = Guid(1), b = Guid(2);
    EXPECT_EQ(Post(ToJson(Score{a, "Ann", 100})).status, 200);
    EXPECT_EQ(Post(ToJson(Score{b, "Bob", 100})).status, 200);
    EXPECT_EQ(Post(ToJson(Score{a, "Worse", 50})).status, 200);     // accepted, changes nothing
    EXPECT_EQ(Post(ToJson(Score{a, "Same", 100})).status, 200);     // a tie keeps the earlier entry
    EXPECT_EQ(Post(ToJson(Score{b, "Bobby", 150.5})).status, 200);  // better: name and value replaced
    auto list = List();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->scores.size(), 2u);
    // The list runs from the highest value down, so Bob's 150.5 comes before Ann's 100 although
    // Ann posted first.
    EXPECT_EQ(list->scores[0].name, "Bobby");
    EXPECT_EQ(list->scores[0].value, 150.5);
    EXPECT_EQ(list->scores[1].name, "Ann");
    EXPECT_EQ(list->scores[1].value, 100);

    // Values run from 1000 to 1119 under new ids, all above Ann and Bob. Of the 122 entries only
    // the best 100 are listed: P119 with 1119 down to P20 with 1020.
    for (int i = 0; i < 120; ++i)
        Post(ToJson(Score{Guid(100 + i), "P" + std::to_string(i), double(1000 + i)}));
    list = List();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->scores.size(), 100u);
    EXPECT_EQ(list->scores.front().name, "P119");
    EXPECT_EQ(list->scores.back().name, "P20");
}

// The parameter also serves as the suffix of the test name, so it must hold only characters
// GoogleTest allows there: letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

// Limits and the public page need one store only.
class ServerLimits : public ::testing::Test {
  protected:
    // Must be called before a test uses server, which is null until then. The options are an
    // argument because some tests put paths inside folder into them.
    void Start(const ServerOptions& options = RunningServer::Options()) {
        server = std::make_unique<RunningServer>(OpenStore("sqlite:" + folder / "scores.db"), options);
    }
    TempFolder folder;
    std::unique_ptr<RunningServer> server;
};

TEST_F(ServerLimits, BodiesOverFourKibibytesGet413) {
    Start();
    const std::string headers =
        "Content-Type: application/x-www-form-urlencoded\r\nAuthorization: " + TestSecret;
    // "data=" takes 5 bytes, so 4092 more make a body of 4097, one byte over the limit.
    const std::string big = "data=" + std::string(4097 - 5, 'x');
    std::string exact = "POST /score.php HTTP/1.1\r\nHost: x\r\n" + headers;
    exact.append("\r\nContent-Length: ").append(std::to_string(big.size())).append("\r\n\r\n").append(big);
    // Three ways to be too big: a body really sent with its length, a length of 100000000 with no
    // body behind it, which has to be refused from the header alone, and a chunked body that
    // declares no total (1001 in hex is 4097).
    for (const std::string& request :
         {exact,
          "POST /score.php HTTP/1.1\r\nHost: x\r\n" + headers + "\r\nContent-Length: 100000000\r\n\r\n",
          "POST /score.php HTTP/1.1\r\nHost: x\r\n" + headers +
              "\r\nTransfer-Encoding: chunked\r\n\r\n1001\r\n" + std::string(4097, 'x') + "\r\n0\r\n\r\n"}) {
        TestConnection c(server->port);
        auto reply = c.Exchange(request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 413);
        EXPECT_TRUE(c.ClosedWithin(2s));
    }
    // Exactly 4 KiB is read (and refused for what it holds, not for its size).
    TestConnection c(server->port);
    auto reply = c.Exchange(
        RequestText("POST", "/score.php",
                    {{"Content-Type", "application/x-www-form-urlencoded"}, {"Authorization", TestSecret}},
                    "data=" + std::string(4096 - 5, 'x')));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
}

TEST_F(ServerLimits, OversizedHeadersAndBrokenRequestsAreRefused) {
    Start();
    const std::string tooLong =
        "GET /score.php HTTP/1.1\r\nHost: x\r\nX-Filler: " + std::string(9000, 'a') + "\r\n\r\n";
    // Only the PUT carries the secret, yet none of these expects 401: a bad method, path or syntax
    // is reported as such even to a client that did not authorize.
    const struct {
        std::string request;
        int status;
    } cases[] = {
        {tooLong, 431},
        {"GET /score.php HTTP/9.9\r\n\r\n", 400},
        {"BREW /score.php HTTP/1.1\r\n\r\n", 405},
        {"GET  HTTP/1.1\r\n\r\n", 400},
        {"GET /score.php HTTP/1.1\r\nBad Header\r\n\r\n", 400},
        {"POST /score.php HTTP/1.1\r\nContent-Length: -5\r\n\r\n", 400},
        {"PUT /score.php HTTP/1.1\r\nAuthorization: " + TestSecret + "\r\n\r\n", 405},
        {"GET /admin HTTP/1.1\r\n\r\n", 404},
        {"GET /../etc/passwd HTTP/1.1\r\n\r\n", 404},
    };
    for (const auto& c : cases) {
        TestConnection connection(server->port);
        auto reply = connection.Exchange(c.request);
        ASSERT_TRUE(reply) << c.request.substr(0, 40);
        EXPECT_EQ(reply->status, c.status) << c.request.substr(0, 40);
    }
}

TEST_F(ServerLimits, KeptAliveConnectionsServeManyRequests) {
    Start();
    TestConnection c(server->port);
    for (int i = 0; i < 500; ++i) {
        // Even rounds post and odd ones list, all on one connection. Round 0 posts the value 0,
        // which must be accepted: only negative values are out of range.
        auto reply = c.Exchange(i % 2 ? GetList() : PostScore(Score{Guid(i), "P", double(i)}));
        ASSERT_TRUE(reply) << i;
        ASSERT_EQ(reply->status, 200) << i;
    }
    // Pipelined: three requests in one write, three answers in order.
    ASSERT_TRUE(c.Send(GetList() + RequestText("GET", "/nothing", {}) + GetList()));
    EXPECT_EQ(c.Read()->status, 200);
    EXPECT_EQ(c.Read()->status, 404);
    EXPECT_EQ(c.Read()->status, 200);
    // HTTP/1.0 without keep-alive, and Connection: close, end the connection after the answer.
    TestConnection old(server->port);
    auto reply = old.Exchange("GET / HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(old.ClosedWithin(1s));
}

TEST_F(ServerLimits, IdleAndSlowClientsAreCutOff) {
    auto options = RunningServer::Options();
    // Short limits keep the test quick; the 2s waits below leave a wide margin for a slow machine.
    options.idleTimeout = 300ms;
    options.requestTimeout = 300ms;
    Start(options);
    TestConnection idle(server->port);
    EXPECT_TRUE(idle.ClosedWithin(2s));
    // One byte at a time, never finishing the headers within the request limit.
    TestConnection slow(server->port);
    const std::string request = GetList();
    const auto start = std::chrono::steady_clock::now();
    bool cut = false;
    // Stops 2 bytes short, so the blank line that ends the headers is never sent. A byte comes
    // about every 50ms, well inside the 300ms idle limit, so a timer that restarts with each byte
    // would never fire; the limit has to cover the whole request.
    for (size_t i = 0; i < request.size() - 2 && !cut; ++i) {
        cut = !slow.Send(request.substr(i, 1));
        std::this_thread::sleep_for(50ms);
        if (std::chrono::steady_clock::now() - start > 2s) break;
    }
    // A send can still succeed just after the other side has closed, so the cut may show up either
    // as a failed send or as a closed connection.
    EXPECT_TRUE(cut || slow.ClosedWithin(1s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // A client that got its answer and goes quiet is let go after the idle limit too.
    TestConnection quiet(server->port);
    ASSERT_TRUE(quiet.Exchange(GetList()));
    EXPECT_TRUE(quiet.ClosedWithin(2s));
    // The server still answers.
    TestConnection fresh(server->port);
    EXPECT_EQ(fresh.Exchange(GetList())->status, 200);
}

TEST_F(ServerLimits, OpenConnectionsAreCapped) {
    auto options = RunningServer::Options();
    options.maxConnections = 4;
    Start(options);
    std::vector<std::unique_ptr<TestConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<TestConnection>(server->port));
        // A full exchange on each connection makes sure the server has taken it in before the next
        // one opens; a bare connect could still be waiting to be accepted.
        ASSERT_EQ(held.back()->Exchange(GetList())->status, 200);
    }
    TestConnection extra(server->port);
    // Nothing is sent first: the 503 has to come on connecting.
    auto refused = extra.Read(2s);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    held.pop_back();  // one leaves: room for the next
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    int status = 0;
    // The server notices the closed connection a little later, so early attempts may still be
    // refused. No reply counts as status 0 and is tried again until the deadline.
    while (status != 200 && std::chrono::steady_clock::now() < deadline) {
        TestConnection next(server->port);
        auto reply = next.Exchange(GetList());
        status = reply ? reply->status : 0;
    }
    EXPECT_EQ(status, 200);
}

TEST_F(ServerLimits, ThePublicPageNeedsNoSecretAndEscapesNames) {
    Start();
    TestConnection c(server->port);
    ASSERT_EQ(c.Exchange(PostScore(Score{Guid(1), "<script>&", 77}))->status, 200);
    auto page = c.Exchange(RequestText("GET", "/", {}));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->Header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;script&gt;&amp;"), std::string::npos);
    // The brackets pin the value as the whole text of an element: 77, not the 77.0 of the JSON.
    EXPECT_NE(page->body.find(">77<"), std::string::npos);
}

TEST_F(ServerLimits, TheAccessLogHasALinePerRequestAndNeverTheSecret) {
    auto options = RunningServer::Options();
    options.accessLog = folder / "access.log";
    Start(options);
    {
        TestConnection c(server->port);
        c.Exchange(GetList());
        c.Exchange(GetList("wrong-secret-value"));
        c.Exchange(PostScore(Score{Guid(1), "Ann", 1}));
        // Puts the secret in the query string as well as in the header, so a log that wrote the
        // full target would give it away.
        c.Exchange(RequestText("GET", "/score.php?" + TestSecret, {{"Authorization", TestSecret}}));
        // An escape character and a line break inside the target: copied raw into the log, they
        // could colour a terminal or forge an extra line.
        c.Exchange("GET /\x1b[31mred\r\n HTTP/1.1\r\n\r\n");
    }
    server.reset();  // flushes the log
    std::ifstream file(folder / "access.log");
    std::stringstream text;
    text << file.rdbuf();
    const std::string log = text.str();
    EXPECT_EQ(log.find(TestSecret), std::string::npos) << log;
    EXPECT_NE(log.find("\"GET /score.php\" 200"), std::string::npos) << log;
    EXPECT_NE(log.find("\"GET /score.php\" 401"), std::string::npos) << log;
    EXPECT_NE(log.find("\"POST /score.php\" 200"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    // Five requests, five lines: the refused and the broken one are logged too, and the line break
    // in the last target adds none.
    int lines = 0;
    for (char ch : log) lines += ch == '\n';
    EXPECT_EQ(lines, 5) << log;
}

// A store that refuses writes while told to, as a full disk or a Redis gone away would.
class FlakyStore : public ScoreStore {
  public:
    // The flag is shared because the server takes over the store, while the test keeps its own
    // handle to switch failures off later. It is atomic since the test may write it while a server
    // thread reads it.
    FlakyStore(std::unique_ptr<ScoreStore> inner, std::shared_ptr<std::atomic<bool>> failing)
        : inner(std::move(inner)), failing(std::move(failing)) {}
    std::vector<RankedScore> LoadTop(size_t n) override { return inner->LoadTop(n); }
    void Apply(const std::vector<Score>& writes, std::vector<WriteOutcome>& outcomes) override {
        // Throws before the inner store sees the batch, so a refused write leaves nothing behind.
        // LoadTop does not look at the flag, so reads go on working.
        if (*failing) throw StoreError("refused for the test");
        inner->Apply(writes, outcomes);
    }
    bool Shared() const override { return false; }
    std::string Describe() const override { return "flaky"; }

  private:
    std::unique_ptr<ScoreStore> inner;
    std::shared_ptr<std::atomic<bool>> failing;
};

TEST(ServerStore, AWriteTheStoreRefusedIsNeverAcknowledged) {
    TempFolder folder;
    auto failing = std::make_shared<std::atomic<bool>>(true);
    RunningServer server(std::make_unique<FlakyStore>(OpenStore("sqlite:" + folder / "scores.db"), failing));
    TestConnection c(server.port);
    auto refused = c.Exchange(PostScore(Score{Guid(1), "Ann", 10}));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(refused->body.find("scores"), std::string::npos);  // no list with a refusal
    // The refused entry must not show up in the list either, as it would if it were added in
    // memory before the store had taken it.
    EXPECT_EQ(c.Exchange(GetList())->body, R"({"scores":[]})");

    *failing = false;  // the store is back: the same entry goes in
    auto stored = c.Exchange(PostScore(Score{Guid(1), "Ann", 10}));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    EXPECT_EQ(stored->body, R"({"scores":[{"id":")" + Guid(1) + R"(","name":"Ann","value":10.0}]})");
}

// A store whose writes wait at a gate until the test opens it, as a disk or a Redis that hangs would.
struct StoreGate {
    std::mutex mutex;
    std::condition_variable changed;
    // Both are guarded by mutex and never go back to false: entered tells the test that a write
    // has arrived, and once open is set later writes pass straight through.
    bool entered = false, open = false;
    // May be called more than once: the test opens the gate itself, and OpenAtEnd does so again on
    // the way out.
    void Open() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};
class StallingStore : public ScoreStore {
  public:
    StallingStore(std::unique_ptr<ScoreStore> inner, std::shared_ptr<StoreGate> gate)
        : inner(std::move(inner)), gate(std::move(gate)) {}
    std::vector<RankedScore> LoadTop(size_t n) override { return inner->LoadTop(n); }
    void Apply(const std::vector<Score>& writes, std::vector<WriteOutcome>& outcomes) override {
        {
            std::unique_lock lock(gate->mutex);
            gate->entered = true;
            gate->changed.notify_all();
            // Waiting releases the mutex, which lets Open take it and lets the test read entered.
            // The condition is checked first, so a gate that is already open causes no wait.
            gate->changed.wait(lock, [&] { return gate->open; });
        }
        // Runs after the block above has released the gate's mutex, so the real write does not
        // hold it.
        inner->Apply(writes, outcomes);
    }
    bool Shared() const override { return false; }
    std::string Describe() const override { return "stalling"; }

  private:
    std::unique_ptr<ScoreStore> inner;
    std::shared_ptr<StoreGate> gate;
};

TEST(ServerStore, AStoreThatHangsHoldsUpNoListOrPage) {
    TempFolder folder;
    auto gate = std::make_shared<StoreGate>();
    RunningServer server(std::make_unique<StallingStore>(OpenStore("sqlite:" + folder / "scores.db"), gate));
    // Declared after server, so it is destroyed first. Without it, a failed ASSERT would return
    // with a write still waiting at the gate while the server is being torn down.
    struct OpenAtEnd {
        std::shared_ptr<StoreGate> gate;
        ~OpenAtEnd() { gate->Open(); }  // before the server stops, whatever failed
    } openAtEnd{gate};

    TestConnection writer(server.port);
    // Only sends: Exchange would wait for an answer that cannot come until the gate is open.
    ASSERT_TRUE(writer.Send(PostScore(Score{Guid(1), "Ann", 10})));
    {
        std::unique_lock lock(gate->mutex);
        // Waits until the write is really inside the store; otherwise the lists below might be
        // answered before anything hangs. The condition also covers a write that arrived before
        // this wait began.
        ASSERT_TRUE(gate->changed.wait_for(lock, 5s, [&] { return gate->entered; }));
    }
    // The write is held in the store, and writes that come meanwhile queue behind it; every connection
    // thread still answers at once.
    std::vector<std::unique_ptr<TestConnection>> queued;
    queued.reserve(4);
    for (int i = 0; i < 4; ++i) {
        queued.push_back(std::make_unique<TestConnection>(server.port));
        ASSERT_TRUE(queued.back()->Send(PostScore(Score{Guid(2 + i), "Queued", 5})));
    }
    for (int i = 0; i < 8; ++i) {
        TestConnection c(server.port);
        auto list = c.Exchange(GetList());
        ASSERT_TRUE(list) << i;
        EXPECT_EQ(list->status, 200);
        EXPECT_EQ(list->body, R"({"scores":[]})");  // not acknowledged, not listed
        c.Send(RequestText("GET", "/", {}));
        auto page = c.Read(1s);
        ASSERT_TRUE(page) << i;
        EXPECT_EQ(page->status, 200);
    }
    // Still no answer after 100ms: the writer must not be told of success while its entry is held
    // in the store.
    EXPECT_FALSE(writer.Read(100ms));
    gate->Open();
    auto stored = writer.Read();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
    EXPECT_NE(stored->body.find("\"Ann\""), std::string::npos);
    // The gate stays open, so the four writes that queued up go through as well, and each client
    // gets its own 200.
    for (auto& c : queued) {
        auto reply = c->Read();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
    }
}
