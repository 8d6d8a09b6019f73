// Both stores keep one entry per id with its best value and rank alike; SQLite keeps its file to
// itself, Redis is shared by servers that see each other's entries.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "server_fixture.h"
#include "store_worker.h"

using namespace scores;

class StoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        SKIP_WITHOUT_REDIS(GetParam());
        prefix = FreshPrefix();
    }
    std::unique_ptr<ScoreStore> Open() { return OpenStore(StoreSpec(GetParam(), folder), {prefix}); }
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
    for (int i = 0; i < 150; ++i)
        writes.push_back({Guid(1000 - i), "P" + std::to_string(i), std::floor(i / 10.0)});
    std::vector<WriteOutcome> outcomes;
    store->Apply(writes, outcomes);
    const auto top = store->LoadTop(ListLength);
    ASSERT_EQ(top.size(), ListLength);
    // Values 14 down to 5, ten of each; within a value the first written (smallest i) first, whatever the id.
    for (size_t k = 0; k < top.size(); ++k) {
        const int i = 149 - int(k / 10) * 10 - 9 + int(k % 10);
        EXPECT_EQ(top[k].score.name, "P" + std::to_string(i)) << k;
    }
}

TEST_P(StoreTest, WhatWasStoredIsThereWhenOpenedAgain) {
    {
        auto store = Open();
        std::vector<WriteOutcome> outcomes;
        store->Apply({{"a", "Ann", 10}}, outcomes);
    }
    auto again = Open();
    EXPECT_EQ(Ranked(*again), (std::vector<std::string>{"a:Ann:10"}));
    std::vector<WriteOutcome> outcomes;
    again->Apply({{"b", "Bob", 10}}, outcomes);
    EXPECT_EQ(Ranked(*again), (std::vector<std::string>{"a:Ann:10", "b:Bob:10"}));  // seq goes on rising
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

TEST(SqliteStore, ASecondServerOnTheSameFileIsRefused) {
    TempFolder folder;
    auto first = OpenStore("sqlite:" + folder / "scores.db");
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
    for (const char* bad :
         {"", "sqlite:", "mysql://x", "redis://", "redis://host:0", "redis://host:99999", "redis://host:12x"})
        EXPECT_THROW(OpenStore(bad), StoreError) << bad;
    EXPECT_THROW(OpenStore("redis://127.0.0.1:1"), StoreError);  // nothing listens there
}

TEST(RedisStore, ServersSharingItSeeEachOthersEntriesWithinASecond) {
    if (TestRedis().empty()) GTEST_SKIP() << "no Redis for the tests: ./dev test starts one";
    const std::string prefix = FreshPrefix();
    RunningServer one(OpenStore(TestRedis(), {prefix})), two(OpenStore(TestRedis(), {prefix}));
    TestConnection a(one.port), b(two.port);
    auto posted = a.Exchange(PostScore(Score{Guid(1), "Ann", 42}));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status, 200);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool seen = false;
    while (!seen && std::chrono::steady_clock::now() < deadline) {
        auto list = b.Exchange(GetList());
        ASSERT_TRUE(list);
        seen = list->body.find("\"Ann\"") != std::string::npos;
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(seen);
}
