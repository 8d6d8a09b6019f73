// The play surface of the authored scene: a press starts the game unless something drawn above it
// (a screen's button or panel) takes the press; it covers only the play area below the main menu.
#include "platform/input.h"
#include "platform/ui.h"
#include "support/game_fixture.h"

using namespace platform;

TEST_F(GameTest, APressOnAButtonOverThePlaySurfaceNeverStartsAGame) {
    int clicks = 0;
    LoadGame({}, [&](Scene& s) {
        GameObject& menu = s.CreateObject("Menu");
        AddRectTransform(menu, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {400, 150});
        AddImage(menu, {1, 1, 1, 1}, 100);
        menu.AddComponent<Button>().onClick.Subscribe(menu.AddComponent<Component>(), [&] { ++clicks; });
    });
    Step();
    auto tap = [&](Vec2 at) {
        Input::SetPrimary(true, at);
        Step();
        Input::SetPrimary(false, at);
        Step();
    };
    tap({540, 1260});  // on the button
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(gm->GameStarted());
    tap({540, 1850});  // on the HUD's score, above the play area
    EXPECT_FALSE(gm->GameStarted());
    tap({540, 300});  // on the play area below the menu
    EXPECT_TRUE(gm->GameStarted());
    EXPECT_EQ(clicks, 1);
}
