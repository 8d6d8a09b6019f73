// Both stores keep one entry per id with its best value and rank alike; SQLite keeps its file to
// itself, Redis is shared by servers that see each other's entries and outlive it going away.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <thread>

#include "platform/log.h"
#include "server_fixture.h"
#include "store_worker.h"

// Runs one set of tests against both kinds of store, then those that concern only SQLite's file or
// only Redis. The shared set goes through OpenStore, Apply and LoadTop alone, so it fixes the
// behaviour the two must have in common. Two Redis tests run whole servers, because reading the
// list back and answering during an outage involve the store worker as well. The last test spawns
// a Redis of its own, since killing the common one would break its neighbours; environ is passed
// on to that process.
extern char** environ;

using namespace scores;

class StoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the bodies need no check of
        // their own.
        SKIP_WITHOUT_REDIS(GetParam());
        prefix = FreshPrefix();
    }
    // The folder and prefix stay the same for the whole test, so a second Open reaches the data of
    // the first.
    std::unique_ptr<ScoreStore> Open() { return OpenStore(StoreSpec(GetParam(), folder), {prefix}); }
    // Flattens the list to "id:name:value" texts so that one comparison covers order and content.
    // The cast to long gives "10" where a double would print as "10.000000".
    static std::vector<std::string> Ranked(ScoreStore& store) {
        std::vector<std::string> out;
        for (const auto& e : store.LoadTop(ListLength))
            out.push_back(e.score.id + ":" + e.score.name + ":" +
                          std::to_string(static_cast<long>(e.score.value)));
        return out;
    }

    TempFolder folder;
    std::string prefix;
};

TEST_P(StoreTest, KeepsTheBestValuePerIdAndItsName) {
    auto store = Open();
    std::vector<WriteOutcome> outcomes;
    // A single batch with id a in it four times: each write is judged against what the earlier
    // ones in the batch left. So 5 and the second 10 lose to the first 10, and 15 beats it.
    store->Apply({{"a", "Ann", 10}, {"b", "Bob", 20}, {"a", "Ann2", 5}, {"a", "Ann3", 10}, {"a", "Ann4", 15}},
                 outcomes);
    ASSERT_EQ(outcomes.size(), 5u);
    EXPECT_TRUE(outcomes[0].improved);
    EXPECT_TRUE(outcomes[1].improved);
    EXPECT_FALSE(outcomes[2].improved);  // lower: nothing changes, not even the name
    EXPECT_FALSE(outcomes[3].improved);  // equal: the earlier entry stays
    EXPECT_TRUE(outcomes[4].improved);
    EXPECT_LT(outcomes[0].seq, outcomes[4].seq);
    EXPECT_EQ(Ranked(*store), (std::vector<std::string>{"b:Bob:20", "a:Ann4:15"}));
}

TEST_P(StoreTest, RanksTiesByArrivalAndKeepsTheTopHundred) {
    auto store = Open();
    std::vector<Score> writes;
    writes.reserve(150);
    // The ids fall as i rises, so a store that broke ties by id would list each group of ten
    // backwards and fail.
    for (int i = 0; i < 150; ++i)
        writes.push_back({Guid(1000 - i), "P" + std::to_string(i), std::floor(i / 10.0)});
    std::vector<WriteOutcome> outcomes;
    store->Apply(writes, outcomes);
    const auto top = store->LoadTop(ListLength);
    ASSERT_EQ(top.size(), ListLength);
    // Values 14 down to 5, ten of each; within a value the first written (smallest i) first, whatever the id.
    for (size_t k = 0; k < top.size(); ++k) {
        // For k = 0 this gives 149 - 0 - 9 + 0 = 140, the first of the ten entries worth 14. For k
        // = 99 it gives 149 - 90 - 9 + 9 = 59, the last of those worth 5.
        const int i = 149 - int(k / 10) * 10 - 9 + int(k % 10);
        EXPECT_EQ(top[k].score.name, "P" + std::to_string(i)) << k;
    }
}

TEST_P(StoreTest, WhatWasStoredIsThereWhenOpenedAgain) {
    {
        // The inner scope closes the store before the next Open; SQLite's file would otherwise
        // still be held and the second opening refused.
        auto store = Open();
        std::vector<WriteOutcome> outcomes;
        store->Apply({{"a", "Ann", 10}}, outcomes);
    }
    auto again = Open();
    EXPECT_EQ(Ranked(*again), (std::vector<std::string>{"a:Ann:10"}));
    std::vector<WriteOutcome> outcomes;
    // The same value as Ann's on purpose: only the arrival number can place Bob behind her, so a
    // count begun anew at opening would show here.
    again->Apply({{"b", "Bob", 10}}, outcomes);
    EXPECT_EQ(Ranked(*again), (std::vector<std::string>{"a:Ann:10", "b:Bob:10"}));  // seq goes on rising
}

// The generator names each instance after its store, so a failure says which of the two it was.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

TEST(SqliteStore, ASecondServerOnTheSameFileIsRefused) {
    TempFolder folder;
    // Has to stay alive through the second attempt, since it is the open store that holds the
    // file.
    auto first = OpenStore("sqlite:" + folder / "scores.db");
    // Caught by hand because the message matters too: it must tell the operator that another
    // server has the file.
    try {
        auto second = OpenStore("sqlite:" + folder / "scores.db");
        FAIL() << "opened twice";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("another score server"), std::string::npos) << e.what();
    }
}

TEST(SqliteStore, FolderIsMadeAndBadSpecsAreRefused) {
    TempFolder folder;
    EXPECT_NO_THROW(OpenStore("sqlite:" + folder / "deeper/still/scores.db"));
    // These fail on their text: no kind, no path, an unknown kind, no host, a port outside 1 to
    // 65535, or a port with letters after it.
    for (const char* bad :
         {"", "sqlite:", "mysql://x", "redis://", "redis://host:0", "redis://host:99999", "redis://host:12x"})
        EXPECT_THROW(OpenStore(bad), StoreError) << bad;
    // A well-formed address with no Redis behind it fails at opening, not at the first write.
    EXPECT_THROW(OpenStore("redis://127.0.0.1:1"), StoreError);  // nothing listens there
}

TEST(RedisStore, ServersSharingItSeeEachOthersEntriesWithinASecond) {
    if (TestRedis().empty()) GTEST_SKIP() << "no Redis for the tests: ./dev test starts one";
    const std::string prefix = FreshPrefix();
    // The common prefix is what makes the two share one list; with a prefix each they would not
    // see each other's entries.
    RunningServer one(OpenStore(TestRedis(), {prefix})), two(OpenStore(TestRedis(), {prefix}));
    TestConnection a(one.port), b(two.port);
    auto posted = a.Exchange(PostScore(Score{Guid(1), "Ann", 42}));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool seen = false;
    // Asks again every 20 ms instead of sleeping the full second, so the test ends as soon as the
    // entry shows up.
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        auto list = b.Exchange(GetList());
        ASSERT_TRUE(list);
        seen = list->body.find("\"Ann\"") != std::string::npos;
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seen);
}

namespace {
// A Redis of the test's own, which it can take away and bring back.
class RedisProcess {
  public:
    static constexpr const char* Program = "/usr/bin/redis-server";
    explicit RedisProcess(int port) : port(port) {}
    ~RedisProcess() { Kill(); }
    // True once something accepts connections on the port, which is later than the spawn itself.
    // It tries up to 200 times with 10 ms between. If time runs out, pid stays set so that Kill
    // can still end the process.
    bool Start() {
        const std::string portText = std::to_string(port);
        std::vector<std::string> args = {Program,  "--bind",     "127.0.0.1", "--port",
                                         portText, "--save",     "",          "--appendonly",
                                         "no",     "--loglevel", "warning"};
        // Holds pointers into the strings of args, which must therefore stay alive and unchanged
        // until the spawn. The closing null marks the end of the list.
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, Program, nullptr, nullptr, argv.data(), environ) != 0) return false;
        for (int i = 0; i < 200; ++i) {
            if (TestConnection(static_cast<uint16_t>(port)).Connected()) return true;
            int status = 0;
            // The child has ended and been reaped here, so pid is cleared first; Kill would
            // otherwise signal a number the system may have given to another process.
            if (::waitpid(pid, &status, WNOHANG) == pid) return pid = -1, false;  // the port was taken
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    void Kill() {
        // More than a shortcut: kill with -1 goes to every process the user may signal, and with 0
        // to the test's own group.
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }

    // Fixed for the object's life, so a restarted Redis is found at the address the score server
    // already has.
    const int port;

  private:
    pid_t pid = -1;
};
}  // namespace

TEST(RedisStore, AServerOutlivesItsRedisGoingAwayAndComingBack) {
    if (::access(RedisProcess::Program, X_OK) != 0)
        GTEST_SKIP() << "no redis-server (./dev test installs it)";
    // A port below the range the system hands out for port 0 and outgoing connections, so nothing
    // else running meanwhile can take it while this Redis is away.
    std::mt19937 rng(std::random_device{}());
    std::unique_ptr<RedisProcess> redis;
    for (int attempt = 0; attempt < 10 && !redis; ++attempt) {
        // Picks from 20000 to 31999. A failed start drops the object, and the next round tries
        // another port.
        redis = std::make_unique<RedisProcess>(20000 + static_cast<int>(rng() % 12000));
        if (!redis->Start()) redis.reset();
    }
    ASSERT_TRUE(redis) << "redis-server did not start";
    // Outlives the server's scope below, so the counts at the end are taken after the worker has
    // stopped and can log nothing more.
    platform::CapturingLogSink log;
    {
        RunningServer server(OpenStore("redis://127.0.0.1:" + std::to_string(redis->port)));
        TestConnection c(server.port);
        ASSERT_EQ(c.Exchange(PostScore(Score{Guid(1), "Ann", 1}))->status, 200);

        redis->Kill();
        // The post goes over the same connection as before: the client gets a proper 503 and is
        // not cut off.
        auto refused = c.Exchange(PostScore(Score{Guid(2), "Bob", 2}));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 503);
        // The list as last read is still served, however often it cannot be read back meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        auto list = c.Exchange(GetList());
        ASSERT_TRUE(list);
        EXPECT_EQ(list->status, 200);
        EXPECT_NE(list->body.find("\"Ann\""), std::string::npos);

        ASSERT_TRUE(redis->Start());  // a fresh, empty one on the same port
        // Neither the score server nor its client connection is restarted; the next write has to
        // find the new Redis by itself.
        auto again = c.Exchange(PostScore(Score{Guid(3), "Cy", 3}));
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 200);
        EXPECT_NE(again->body.find("\"Cy\""), std::string::npos);
    }
    // One line for the whole outage, not one per failed attempt, so a long one does not flood the
    // log.
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "cannot read the list back: ", true), 1);
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "writes refused: ", true), 1);
}
