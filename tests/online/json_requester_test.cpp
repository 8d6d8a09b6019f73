// The score server's client against a server the test starts on 127.0.0.1: what goes out on the
// wire, and what comes back to the callback on every path.
#include "online/json_requester.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/curl_http_client.h"
#include "platform/headless/scripted_http.h"
#include "platform/log.h"
#include "support/loopback_http.h"
#include "support/scene_fixture.h"

using namespace platform;

namespace {

// The tests compare the Authorization header with this text, character for character.
constexpr const char* kSecret = "c2EyokDjKZEpTWNij7XtvDaqXNYkOCHdANGbSWOqa7ww";  // 44 characters

// Keeps every answer a callback was given.
struct Answers {
    // An empty optional stands for a request that gave no list. The length of the vector tells how
    // often the callback ran, so a double call or a missing one shows up.
    std::vector<std::optional<ScoresContainer>> got;
    JSONRequester::Callback Callback() {
        // The lambda holds a pointer to this object, which therefore has to outlive any request it
        // was given to.
        return [this](std::optional<ScoresContainer> list) { got.push_back(std::move(list)); };
    }
};

// Joins the real curl client to a server in the same process, so requests cross an actual socket.
// Answers arrive in real time while the game moves in steps, hence the waiting in StepUntil.
class JsonRequesterTest : public SceneTest {
  protected:
    JsonRequesterTest() {
        // The client is installed before the scene loads, so it is in place for anything the
        // requester sends.
        HttpClient::Install(&client);
        Load(server.Url());
    }
    ~JsonRequesterTest() override {
        // The empty scene removes the requester, and with it any request under way, while the
        // client is still installed. Only then is the client taken out, before the members are
        // destroyed.
        scene.Load([](Scene&) {});
        HttpClient::Install(nullptr);
    }
    // Replaces the current scene, so a test can call it again with another url; requester then
    // points to the new one.
    void Load(const std::string& url) {
        scene.Load([this, url](Scene& s) {
            requester = &s.CreateObject("JSONRequester").AddComponent<JSONRequester>();
            requester->url = url;
            requester->secret = settings::Secret(kSecret);
            // Shorter than the ten seconds StepUntil allows, so a request that hangs ends as an
            // answer without a list before the waiting gives up.
            requester->timeoutSeconds = 5;
        });
    }
    // Frames pass, a millisecond apart, until done() holds or ten seconds have gone.
    template <typename F>
    void StepUntil(F done) {
        // The wait uses the real clock because the server does not follow the game's frames.
        // Running out of time is not reported here; callers check the outcome themselves.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Gets the list once and gives what the callback received.
    std::optional<ScoresContainer> GetOnce() {
        // Earlier answers are dropped so that the count below covers this request alone.
        answers.got.clear();
        EXPECT_TRUE(JSONRequester::Get(answers.Callback()));
        StepUntil([&] { return !answers.got.empty(); });
        EXPECT_EQ(answers.got.size(), 1u);
        // Both a failed request and a missing callback give an empty optional; the count check
        // above is what tells them apart.
        return answers.got.empty() ? std::nullopt : answers.got[0];
    }

    LoopbackHttpServer server;
    CurlHttpClient client;
    CapturingLogSink log;
    JSONRequester* requester = nullptr;
    Answers answers;
};

}  // namespace

TEST_F(JsonRequesterTest, GetSendsOnlyTheAuthorizationAndReadsTheList) {
    server.SetAnswer(
        {200, R"({"scores":[{"id":"a","name":"Ann","value":1200},{"id":"b","name":"Bo","value":7.5}]})"});
    std::optional<ScoresContainer> list = GetOnce();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->scores.size(), 2u);
    EXPECT_EQ(list->scores[0].name, "Ann");
    EXPECT_EQ(list->scores[1].value, 7.5);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.path, "/score.php");
    EXPECT_EQ(r.query, "");
    EXPECT_EQ(r.Header("Authorization"), kSecret);  // verbatim, no scheme word
    EXPECT_FALSE(r.Has("Content-Type"));
    EXPECT_EQ(r.body, "");
}

TEST_F(JsonRequesterTest, PostSendsOneUrlEncodedFieldOfCompactJson) {
    server.SetAnswer({200, R"({"scores":[{"id":"me","name":"Zoé & co","value":5000}]})"});
    // The name needs both encodings: é is escaped in the JSON, and an unencoded & would end the
    // form field early.
    const Score entry{"0f8fad5b-d9cb-469f-a165-70867728950e", "Zoé & co", 5000};
    ASSERT_TRUE(JSONRequester::Post(entry, answers.Callback()));
    StepUntil([&] { return !answers.got.empty(); });
    ASSERT_EQ(answers.got.size(), 1u);
    ASSERT_TRUE(answers.got[0]);
    EXPECT_EQ(answers.got[0]->scores[0].name, "Zoé & co");

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/score.php");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.Header("Authorization"), kSecret);
    const std::string json =
        R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Zo\u00e9 & co","value":5000.0})";
    EXPECT_EQ(r.Field("data"), json);
    EXPECT_EQ(r.body, "data=" + UrlEncode(json));  // the one field, encoded; not a JSON body
}

TEST_F(JsonRequesterTest, EveryFailureGivesNoListAndLogsNothing) {
    struct Case {
        const char* what;
        LoopbackHttpServer::Answer answer;
        bool list;
    };
    // The first case has a sound body, so only its status can refuse it. The last one shows the
    // other side: an empty list is a proper answer, not a failure.
    const Case cases[] = {
        {"an error status with a JSON body", {500, R"({"scores":[{"id":"a","name":"A","value":1}]})"}, false},
        {"a refusal of the secret", {401, R"({"scores":[]})"}, false},
        {"an empty body", {200, ""}, false},
        {"not JSON", {200, "<html>Service Unavailable</html>"}, false},
        {"JSON of another shape", {200, R"({"scores":{"id":"a"}})"}, false},
        {"an empty list", {200, R"({"scores":[]})"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.SetAnswer(c.answer);
        std::optional<ScoresContainer> list = GetOnce();
        EXPECT_EQ(list.has_value(), c.list);
        if (list) {
            EXPECT_TRUE(list->scores.empty());
        }
    }
    // A server that takes the request and never answers: the time limit ends it.
    requester->timeoutSeconds = 0.3f;
    // The answer is held back for five seconds against a limit of 0.3, so the limit has to end the
    // wait.
    server.SetAnswer({200, R"({"scores":[]})", std::chrono::seconds(5)});
    EXPECT_FALSE(GetOnce());
    // Nothing reached the log, and the secret never does.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST_F(JsonRequesterTest, APostWithoutACallbackIsStillSent) {
    ASSERT_TRUE(JSONRequester::Post(Score{"id", "Ann", 10}, nullptr));
    // The server counts the request before the client has finished with the answer, so both
    // conditions are needed.
    StepUntil([&] { return server.RequestCount() == 1 && client.Pending() == 0; });
    EXPECT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(client.Pending(), 0u);  // read and dropped
}

TEST_F(JsonRequesterTest, ARequestAbandonedByAReloadNeverCallsBack) {
    // The delay leaves time to reload the scene while the request is still open.
    server.SetAnswer({200, R"({"scores":[]})", std::chrono::milliseconds(300)});
    ASSERT_TRUE(JSONRequester::Get(answers.Callback()));
    // Without this wait the reload could come before the request had reached the server.
    StepUntil([&] { return server.RequestCount() == 1; });
    scene.RequestReload();
    Step();
    EXPECT_EQ(client.Pending(), 0u);  // cancelled with its routine
    // Waits longer than the 300 milliseconds of the answer, so a late callback would have its
    // chance in the frames that follow.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Step(5);
    EXPECT_TRUE(answers.got.empty());
    // The new scene's requester took over.
    EXPECT_TRUE(GetOnce());
}

TEST_F(JsonRequesterTest, OfflineOrWithoutARequesterNothingIsSent) {
    Load("");
    Step();
    EXPECT_FALSE(JSONRequester::Online());
    // Being offline still counts as accepted: the callback is promised and comes on a later frame,
    // without a list.
    ASSERT_TRUE(JSONRequester::Get(answers.Callback()));
    EXPECT_TRUE(answers.got.empty());  // never inside the call
    Step();
    ASSERT_EQ(answers.got.size(), 1u);
    EXPECT_FALSE(answers.got[0]);
    EXPECT_EQ(server.RequestCount(), 0u);

    scene.Load([](Scene&) {});
    EXPECT_EQ(JSONRequester::Instance(), nullptr);
    // With no requester in the scene the call returns false and logs an error.
    EXPECT_FALSE(JSONRequester::Post(Score{}, answers.Callback()));
    EXPECT_EQ(log.Count(LogLevel::Error, "There is no JSONRequester in the scene: the score is not sent"), 1);
}

TEST_F(JsonRequesterTest, AnAnswerTooLargeIsNotRead) {
    // Grows just past the limit and is then closed properly. The text is valid JSON, so its size
    // is the only reason to refuse it.
    std::string huge = R"({"scores":[)";
    while (huge.size() <= JSONRequester::kMaxAnswerBytes) huge += R"({"id":"a","name":"A","value":1},)";
    huge += R"({"id":"a","name":"A","value":1}]})";
    server.SetAnswer({200, huge});
    EXPECT_FALSE(GetOnce());
}
