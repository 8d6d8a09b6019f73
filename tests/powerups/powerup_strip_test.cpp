/*
 * Tests the strip of waiting powers against a queue the fixture owns, without a ship collecting
 * anything. Each change is made in the queue first and then announced to the strip, which rereads
 * the queue: two frames after a gain, at once after a removal. The results are read back from the
 * slots as icon numbers.
 */
#include <memory>
#include <vector>

#include "powerup_fixture.h"

using namespace platform;

namespace {
class PowerStripTest : public PowerUpTest {
  protected:
    void SetUp() override {
        Build();
        strip->Setup(queue);
        // The scene's horizontal placement is kept.
        for (const PowerupUIObjects& slot : strip->Slots()) slot.transform->anchoredPosition.x = 4;
    }
    // The power must be in the queue before it is announced, since the announcement refers to the
    // queue's own object.
    void Push(std::unique_ptr<Power> power) {
        queue.push_back(std::move(power));
        strip->AddEnqueuedPowerUp(*queue.back());
    }
    // The power leaves the queue first because the strip rebuilds from the queue during the call.
    // The local owner keeps it alive until that call returns.
    void Pop() {
        std::unique_ptr<Power> taken = std::move(queue.front());
        queue.pop_front();
        strip->DequeuePower(*taken);
    }
    // The icon index each slot shows, or -1 for a hidden slot.
    std::vector<int> Shown() const {
        std::vector<int> shown;
        const auto& icons = gm->GetPowerUpIcons();
        for (const PowerupUIObjects& slot : strip->Slots()) {
            int index = -1;
            for (size_t i = 0; i < icons.size(); ++i)
                if (slot.image->sprite.image == icons[i].image) index = static_cast<int>(i);
            // A hidden slot counts as -1 whatever picture it still carries.
            shown.push_back(slot.image->gameObject().ActiveSelf() ? index : -1);
        }
        return shown;
    }
    PowerQueue queue;
};
}  // namespace

TEST_F(PowerStripTest, StartsEmptyAndShowsEachGainTwoFramesLater) {
    EXPECT_EQ(Shown(), (std::vector<int>{-1, -1, -1, -1, -1}));
    Push(std::make_unique<FireRate>());
    Push(std::make_unique<Damage>());
    Push(std::make_unique<MultiShot>());
    Step();
    EXPECT_EQ(Shown(), (std::vector<int>{-1, -1, -1, -1, -1}));
    Step();
    EXPECT_EQ(Shown(), (std::vector<int>{1, 0, 2, -1, -1}));
    // Slots are stacked 30 apart downwards, so the third is at -60, and the x set by the fixture
    // survives the rebuild.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(strip->Slots()[i].transform->anchoredPosition, (Vec2{4, -30.0f * static_cast<float>(i)}));
}

TEST_F(PowerStripTest, MorePowersThanSlotsShowTheFrontOfTheQueue) {
    for (int i = 0; i < 7; ++i) {
        if (i % 2)
            Push(std::make_unique<Damage>());
        else
            Push(std::make_unique<MultiShot>());
    }
    Step(2);
    // Seven powers alternate between icons 2 and 0, starting with 2; the five slots show the first
    // five and the last two wait unseen.
    EXPECT_EQ(Shown(), (std::vector<int>{2, 0, 2, 0, 2}));
    EXPECT_EQ(strip->Slots()[4].transform->anchoredPosition.y, -120);
    Pop();  // a dequeue rebuilds at once
    EXPECT_EQ(Shown(), (std::vector<int>{0, 2, 0, 2, 0}));
    // Five of the seven are now gone, leaving the sixth and seventh: icons 0 and 2.
    for (int i = 0; i < 4; ++i) Pop();
    EXPECT_EQ(Shown(), (std::vector<int>{0, 2, -1, -1, -1}));
}

TEST_F(PowerStripTest, GainAndTakeWithinTwoFramesShowsTheQueueAtTheDelayedRebuild) {
    Push(std::make_unique<Damage>());
    Step();
    Pop();
    EXPECT_EQ(Shown(), (std::vector<int>{-1, -1, -1, -1, -1}));
    queue.push_back(std::make_unique<FireRate>());  // not announced: only the pending rebuild shows it
    // This is the second frame after the first gain, so its delayed rebuild runs now and shows
    // what the queue holds at this moment, not what was announced.
    Step();
    EXPECT_EQ(Shown(), (std::vector<int>{1, -1, -1, -1, -1}));
}

TEST_F(PowerStripTest, ShowsTheQueueOfTheLatestSetup) {
    Push(std::make_unique<Damage>());
    Step(2);
    PowerQueue other;
    other.push_back(std::make_unique<MultiShot>());
    other.push_back(std::make_unique<MultiShot>());
    strip->Setup(other);
    strip->RebuildUI();
    EXPECT_EQ(Shown(), (std::vector<int>{2, 2, -1, -1, -1}));
    strip->Setup(queue);  // the fixture's queue outlives the strip
}
