// A link the scene forgot to set stops the component that needs it, with an error that names the object
// and the field, and the game goes on without it: no null dereference, in the played build as in tests.
#include <functional>
#include <string>

#include "blocks/blocks_maker.h"
#include "core/game_manager.h"
#include "platform/log.h"
#include "powerups/powerup_maker.h"
#include "presentation/main_menu_controller.h"
#include "presentation/sound_controller.h"
#include "progression/end_game_controller.h"
#include "progression/upgrade_ui_controller.h"
#include "ship/ship_controller.h"
#include "support/game_fixture.h"

namespace {

class AuthoredLinksTest : public GameTest {};

}  // namespace

TEST_F(AuthoredLinksTest, MissingLinkStopsItsComponentWithAnErrorNamingObjectAndField) {
    struct Case {
        const char* object;
        const char* field;
        std::function<platform::Component&(GameParts&)> unlink;  // clears the link, gives its component
    };
    const Case cases[] = {
        {"GameManager", "scoreController",
         [](GameParts& g) -> platform::Component& {
             g.hub.gameManager->scoreController = nullptr;
             return *g.hub.gameManager;
         }},
        {"Row 2", "blockTemplate",
         [](GameParts& g) -> platform::Component& {
             g.hub.rows[2]->blockTemplate = {};
             return *g.hub.rows[2];
         }},
        {"PowerupMaker 0", "powerUpObject",
         [](GameParts& g) -> platform::Component& {
             g.hub.spawners[0]->powerUpObject = {};
             return *g.hub.spawners[0];
         }},
        {"SoundController", "audioSourceTemplate",
         [](GameParts& g) -> platform::Component& {
             g.sound->audioSourceTemplate = {};
             return *g.sound;
         }},
        {"EndGame", "addedPoints",
         [](GameParts& g) -> platform::Component& {
             g.hub.endScreen.controller->addedPoints = nullptr;
             return *g.hub.endScreen.controller;
         }},
        {"Upgrades", "totalPointsText",
         [](GameParts& g) -> platform::Component& {
             g.hub.endScreen.upgrades->totalPointsText = nullptr;
             return *g.hub.endScreen.upgrades;
         }},
        {"Main Menu", "rippleEffect",
         [](GameParts& g) -> platform::Component& {
             g.menu.controller->rippleEffect = nullptr;
             return *g.menu.controller;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        platform::CapturingLogSink log;
        platform::Component* stopped = nullptr;
        LoadGame({}, [&](platform::Scene&) { stopped = &c.unlink(game); });
        Step(2);
        // A game played on top of it: the hub starts it (unless the hub is what stopped) and it runs on.
        gm->StartGame();
        Step(600);
        // And it ends, with whatever screens are left.
        if (gm->Ship() && gm->Ship()->gameObject().ActiveSelf()) {
            gm->Ship()->gameObject().SetActive(false);
            gm->ShipExploded();
        }
        Step(60);
        EXPECT_EQ(log.Count(platform::LogLevel::Error,
                            std::string("Missing authored link \"") + c.field + "\" on \"" + c.object +
                                "\": set it in the scene; the component is stopped."),
                  1);
        EXPECT_TRUE(stopped->Stopped());
        stopped->SetEnabled(true);  // stays stopped
        EXPECT_FALSE(stopped->Enabled());
    }
}
