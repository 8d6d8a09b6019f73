// A save that cannot be written is told to the player on screen, once, in plain words.
#include "scene/save_notice.h"

#include <gtest/gtest.h>

#include "persistence/data_manager.h"
#include "support/game_fixture.h"
#include "support/storage_fault.h"

TEST_F(GameTest, AFailedSaveIsShownOnceOnScreenThenGoes) {
    LoadGame();
    Step(2);
    auto* notice = game.hub.hud.root->GetComponent<SaveNotice>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->Shown(), 0) << "nothing to tell while saves work";
    ASSERT_TRUE(game.store->Save());
    EXPECT_EQ(notice->Shown(), 0);

    {
        // The fault object lives until the closing brace, so both saves have to happen inside this
        // block. ENOSPC is what yields the "no space left on device" text checked below.
        StorageFault full(platform::Storage::Operation::Write, "", ENOSPC);
        EXPECT_FALSE(game.store->Save());
        EXPECT_FALSE(game.store->Save());
    }
    EXPECT_EQ(notice->Shown(), 1) << "two failures, one notice";
    ASSERT_NE(notice->panel, nullptr);
    EXPECT_TRUE(notice->panel->ActiveSelf());
    EXPECT_NE(notice->detail->text.find("no space left on device"), std::string::npos)
        << notice->detail->text;
    EXPECT_LE(notice->detail->PreferredSize().x, notice->maxWidth + 0.5f);

    // The cast drops any part of a frame, and two extra frames carry the run past the end: 2.5
    // seconds would give 150 + 2 = 152 steps.
    Step(static_cast<int>(notice->seconds * 60) + 2);
    EXPECT_FALSE(notice->panel->ActiveSelf());
}
