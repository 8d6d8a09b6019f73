// Rows: the health each block draws, the low-health guarantee, scrolling and recycling, the growth
// from four to five blocks, and the refit after the view widens.
#include <algorithm>
#include <cmath>

#include "blocks/block_field.h"
#include "core/block_health.h"
#include "platform/random.h"

using platform::Vec3;

namespace {

// What a set-up of count blocks on base draws from a seed, replayed in the documented order: r, then
// the high factor when r < 0.7, then the low factor for the first r < 0.4; then, when no block took
// the low value, the index set back to the base.
struct Draws {
    std::vector<float> r;
    std::vector<int64_t> hp;
    int ensured = -1;
};
Draws Replay(uint64_t seed, int count, int64_t base) {
    platform::Random::Seed(seed);
    BlockHealth health(base);
    Draws d;
    bool lowUsed = false;
    for (int i = 0; i < count; ++i) {
        float r = platform::Random::Value();
        int64_t hp = base;
        if (static_cast<double>(r) < 0.7) hp = health.HighValue();
        if (r < 0.4f && !lowUsed) {
            hp = health.LowValue();
            lowUsed = true;
        }
        d.r.push_back(r);
        d.hp.push_back(hp);
    }
    if (!lowUsed) {
        d.ensured = platform::Random::Range(0, count);
        d.hp[static_cast<size_t>(d.ensured)] = base;
    }
    return d;
}

// The first seed whose set-up satisfies wanted.
template <typename Wanted>
uint64_t FindSeed(int count, Wanted wanted) {
    for (uint64_t seed = 1; seed < 100000; ++seed)
        if (wanted(Replay(seed, count, 1500))) return seed;
    ADD_FAILURE() << "no seed found";
    return 0;
}

class RowTest : public BlockFieldTest {
  protected:
    std::vector<int64_t> MaxHealths(const BlocksMaker& row) const {
        std::vector<int64_t> hp;
        for (const BlockController* b : row.Blocks()) hp.push_back(static_cast<int64_t>(b->MaxHealth()));
        return hp;
    }
    // Sets the row up with the random source seeded just before.
    void SetupSeeded(BlocksMaker& row, uint64_t seed) {
        platform::Random::Seed(seed);
        row.Setup(*gm);
    }
};

constexpr int64_t kBase = 1500;  // DPS 1 × difficulty 3 × 500
bool IsLow(int64_t hp) { return hp >= 300 && hp <= 750; }
bool IsHigh(int64_t hp) { return hp >= 1650 && hp <= 2400; }

}  // namespace

TEST_F(RowTest, EverySetupHasOneBlockAtMostTheBaseAndAtMostOneLowBlock) {
    for (int count : {4, 5}) {
        for (uint64_t seed = 1; seed <= 200; ++seed) {
            Build({.rowHeights = {0}, .difficulty = 3});
            gm->activeBlocks = count;
            SetupSeeded(*rows[0], seed);
            std::vector<int64_t> hp = MaxHealths(*rows[0]);
            ASSERT_EQ(hp.size(), static_cast<size_t>(count));
            EXPECT_TRUE(std::ranges::any_of(hp, [](int64_t h) { return h <= kBase; })) << "seed " << seed;
            EXPECT_LE(std::ranges::count_if(hp, IsLow), 1) << "seed " << seed;
            for (int64_t h : hp) EXPECT_TRUE(h == kBase || IsLow(h) || IsHigh(h)) << h << ", seed " << seed;
            // The draws follow the documented order exactly.
            EXPECT_EQ(hp, Replay(seed, count, kBase).hp) << "seed " << seed;
        }
    }
}

TEST_F(RowTest, NoDrawBelowPointFourSetsOneRandomBlockBackToTheBase) {
    // The block set back had drawn a high value (r < 0.7).
    uint64_t seed = FindSeed(
        4, [](const Draws& d) { return d.ensured >= 0 && d.r[static_cast<size_t>(d.ensured)] < 0.7f; });
    Draws d = Replay(seed, 4, kBase);
    Build({.rowHeights = {0}, .difficulty = 3});
    SetupSeeded(*rows[0], seed);
    std::vector<int64_t> hp = MaxHealths(*rows[0]);
    EXPECT_EQ(hp[static_cast<size_t>(d.ensured)], kBase);
    EXPECT_EQ(rows[0]->Blocks()[static_cast<size_t>(d.ensured)]->Health(), kBase);
    for (size_t i = 0; i < hp.size(); ++i) {
        if (static_cast<int>(i) == d.ensured) continue;
        if (d.r[i] < 0.7f)
            EXPECT_TRUE(IsHigh(hp[i])) << i;
        else
            EXPECT_EQ(hp[i], kBase) << i;
    }
}

TEST_F(RowTest, FirstBlockBelowPointFourTakesTheLowValueAndNothingIsSetBack) {
    uint64_t seed = FindSeed(4, [](const Draws& d) {
        return d.r[0] < 0.4f && std::all_of(d.r.begin() + 1, d.r.end(), [](float r) { return r >= 0.4f; });
    });
    Draws d = Replay(seed, 4, kBase);
    Build({.rowHeights = {0}, .difficulty = 3});
    SetupSeeded(*rows[0], seed);
    std::vector<int64_t> hp = MaxHealths(*rows[0]);
    EXPECT_TRUE(IsLow(hp[0]));
    for (size_t i = 1; i < hp.size(); ++i) EXPECT_EQ(hp[i], d.r[i] < 0.7f ? d.hp[i] : kBase);
    EXPECT_TRUE(std::all_of(hp.begin() + 1, hp.end(), [](int64_t h) { return h >= kBase; }));
}

TEST_F(RowTest, OfTwoBlocksBelowPointFourTheFirstIsLowTheSecondHigh) {
    uint64_t seed = FindSeed(
        4, [](const Draws& d) { return std::ranges::count_if(d.r, [](float r) { return r < 0.4f; }) == 2; });
    Draws d = Replay(seed, 4, kBase);
    Build({.rowHeights = {0}, .difficulty = 3});
    SetupSeeded(*rows[0], seed);
    std::vector<int64_t> hp = MaxHealths(*rows[0]);
    std::vector<size_t> under;
    for (size_t i = 0; i < d.r.size(); ++i)
        if (d.r[i] < 0.4f) under.push_back(i);
    EXPECT_TRUE(IsLow(hp[under[0]]));
    EXPECT_TRUE(IsHigh(hp[under[1]]));
}

TEST_F(RowTest, BlocksFillTheViewSideBySideFromTheLeftEdge) {
    Build({.rowHeights = {1}});
    rows[0]->Setup(*gm);
    ASSERT_EQ(rows[0]->Blocks().size(), 4u);
    EXPECT_FLOAT_EQ(rows[0]->transform().localPosition.x, -1.6875f);
    for (size_t i = 0; i < 4; ++i) {
        const BlockController& b = *rows[0]->Blocks()[i];
        EXPECT_TRUE(b.gameObject().ActiveSelf());
        EXPECT_EQ(b.CurrentIndex(), static_cast<int>(i));
        EXPECT_NEAR(b.gameObject().GetComponent<platform::SpriteRenderer>()->BoundsSize().x, 3.375f / 4,
                    1e-5);
        EXPECT_NEAR(b.transform().Position().x, -1.6875f + (static_cast<float>(i) + 0.5f) * 3.375f / 4, 1e-5);
        EXPECT_FLOAT_EQ(b.transform().Position().y, 1);
    }
}

TEST_F(RowTest, RowJustBelowTheRecycleLineJumpsTwelveUnitsFromWhereItIs) {
    struct Case {
        float offset;  // from the recycle line
        float expectedJump;
    };
    for (Case c : {Case{-0.001f, 12}, Case{0, 0}, Case{0.001f, 0}}) {
        Build({.rowHeights = {0}});
        gm->scrollSpeed = 0;
        StartGame();
        float line = rows[0]->RecycleLine().y;
        EXPECT_FLOAT_EQ(line, -3.5f);
        rows[0]->transform().localPosition.y = line + c.offset;
        Step();
        EXPECT_FLOAT_EQ(rows[0]->transform().localPosition.y, line + c.offset + c.expectedJump) << c.offset;
    }
}

TEST_F(RowTest, RecycledRowSetsUpItsOwnBlocksAgainWithTheBaseOfItsMoment) {
    Build({.rowHeights = {-3.4f}, .difficulty = 3});
    StartGame();
    std::vector<BlockController*> before = rows[0]->Blocks();
    size_t objects = scene.ObjectCount();
    Shoot(MakeBullet(), *before[1]);  // kill nothing: just take a hit...
    ship->SetStrength(2, 1);          // ...and double the ship's base DPS: base 3000 from now on
    Step(10);                         // passes the line at -3.5
    EXPECT_GT(rows[0]->transform().localPosition.y, 8);
    EXPECT_EQ(rows[0]->Blocks(), before);         // the same block objects...
    EXPECT_EQ(scene.ObjectCount(), objects + 1);  // ...and no new ones (the one new object is the bullet)
    std::vector<int64_t> hp = MaxHealths(*rows[0]);
    EXPECT_TRUE(std::ranges::any_of(hp, [](int64_t h) { return h <= 3000; }));
    for (int64_t h : hp) EXPECT_TRUE(h == 3000 || (h >= 600 && h <= 1500) || (h >= 3300 && h <= 4800)) << h;
    for (const BlockController* b : rows[0]->Blocks()) EXPECT_EQ(b->Health(), b->MaxHealth());
}

TEST_F(RowTest, FifthBlockIsMadeHiddenAtSetUpAndShownAtTheNextResetAndAllFiveShareTheWidth) {
    Build({.rowHeights = {-3.45f, 10}});
    StartGame();
    // Each row makes the five blocks it will ever need, and shows four.
    const size_t objects = scene.ObjectCount();
    EXPECT_EQ(rows[0]->transform().Children().size(), 5u);
    EXPECT_EQ(rows[0]->Blocks().size(), 4u);
    auto shown = [](const platform::Transform& row) {
        return std::ranges::count_if(
            row.Children(), [](const platform::Transform* t) { return t->gameObject().ActiveSelf(); });
    };
    EXPECT_EQ(shown(rows[0]->transform()), 4);
    gm->activeBlocks = 5;  // what the opening's end does; the rows are not told

    Step(3);  // row 0 falls below -3.5 and recycles; row 1 does not
    ASSERT_EQ(rows[0]->Blocks().size(), 5u);
    EXPECT_EQ(rows[1]->Blocks().size(), 4u);
    EXPECT_EQ(shown(rows[0]->transform()), 5);
    EXPECT_EQ(shown(rows[1]->transform()), 4);
    EXPECT_EQ(scene.ObjectCount(), objects);  // the spare block, made nothing new
    float width = 3.375f / 5;                 // the extents change only when the widening ends
    for (size_t i = 0; i < 5; ++i) {
        const BlockController& b = *rows[0]->Blocks()[i];
        EXPECT_EQ(b.CurrentIndex(), static_cast<int>(i));
        EXPECT_TRUE(b.gameObject().ActiveSelf());
        EXPECT_NEAR(b.gameObject().GetComponent<platform::SpriteRenderer>()->BoundsSize().x, width, 1e-5);
        EXPECT_NEAR(b.transform().Position().x, -1.6875f + (static_cast<float>(i) + 0.5f) * width, 1e-5);
    }
    Step(3);
    EXPECT_EQ(scene.ObjectCount(), objects);
}

TEST_F(RowTest, AfterTheWideningRowsOutOfViewAreReLaidWhereTheyStandAndRowsInViewAreLeftAlone) {
    struct Case {
        float y;
        bool reLaid;
    };
    // Viewport y of a row at y in the final view (half-height 4) is (y + 4) / 8.
    // At 4.08 the viewport y is the float nearest 1.01, which is not below 1.01 as a float.
    // (Rows below the opening's recycle line at -3.5 cannot stand still, so none is placed there.)
    const std::vector<Case> cases{{10, true},     {4.09f, true}, {4.08f, true},
                                  {4.07f, false}, {0, false},    {-3.45f, false}};
    std::vector<float> heights;
    heights.reserve(cases.size());
    for (const Case& c : cases) heights.push_back(c.y);
    Build({.halfHeight = 3, .rowHeights = heights});
    gm->scrollSpeed = 0;  // rows stand still, so only the refit moves them
    StartGame();
    std::vector<std::vector<int64_t>> healthBefore;
    for (BlocksMaker* row : rows) healthBefore.push_back(MaxHealths(*row));

    Step(60 * 32);  // the opening ends at 30 s; the widening takes about a second
    ASSERT_FLOAT_EQ(camera->orthographicSize, 4);
    for (size_t i = 0; i < cases.size(); ++i) {
        const BlocksMaker& row = *rows[i];
        SCOPED_TRACE(cases[i].y);
        EXPECT_FLOAT_EQ(row.RecycleLine().y, -4.5f);
        EXPECT_FLOAT_EQ(row.transform().localPosition.y, cases[i].y);
        const BlockController& first = *row.Blocks()[0];
        float width = first.gameObject().GetComponent<platform::SpriteRenderer>()->BoundsSize().x;
        if (cases[i].reLaid) {
            EXPECT_FLOAT_EQ(row.transform().localPosition.x, -2.25f);
            EXPECT_EQ(row.Blocks().size(), 5u);
            EXPECT_NEAR(width, 0.9f, 1e-5);
        } else {
            EXPECT_FLOAT_EQ(row.transform().localPosition.x, -1.6875f);
            EXPECT_EQ(row.Blocks().size(), 4u);
            EXPECT_NEAR(width, 3.375f / 4, 1e-5);
            EXPECT_EQ(MaxHealths(row), healthBefore[i]);
        }
    }
}

TEST_F(RowTest, AuthoredRowsFormARegularStreamThroughManyRecycles) {
    Build({.rowHeights = field_tuning::RowHeights()});  // the scene's own rows, at their authored heights
    ASSERT_EQ(rows.size(), static_cast<size_t>(field_tuning::rowCount));
    StartGame();
    for (int second = 0; second < 25; ++second) {
        Step(60);
        std::vector<float> ys;
        for (BlocksMaker* row : rows) ys.push_back(row->transform().localPosition.y);
        std::ranges::sort(ys);
        for (size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], field_tuning::rowSpacing, 5e-3);
        EXPECT_GE(ys.front(), -3.5f - 0.021f);  // at most one frame's scroll below the line
    }
}
