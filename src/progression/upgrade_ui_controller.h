// The upgrades panel of the end-of-game screen: spends the banked points on permanent fire-rate and
// damage levels, shows the points available, and offers to double the game's points for watching a
// rewarded video. It only shows and asks: the game manager buys and doubles, the save record holds
// every number shown.
#pragma once

#include <cstdint>
#include <string>

#include "blocks/big_number.h"
#include "platform/ads.h"
#include "platform/scene.h"
#include "platform/ui.h"

class GameManager;
class ScoreController;

class UpgradeUIController : public platform::Component {
  public:
    // Authored settings.
    platform::UIText* fireRateUpgradeText = nullptr;  // price of the next fire-rate level
    platform::UIText* fireRateLevel = nullptr;        // current fire-rate level
    platform::Button* fireRateButton = nullptr;       // buys it (UpgradeFireRate)
    platform::UIText* damageUpgradeText = nullptr;    // price of the next damage level
    platform::UIText* damageLevel = nullptr;          // current damage level
    platform::Button* damageRateButton = nullptr;     // buys it (UpgradeDamage)
    platform::UIText* totalPointsText = nullptr;      // upgrade points available
    GameManager* gameManager = nullptr;
    ScoreController* scoreCtrl = nullptr;
    platform::UIText* currentScoreText = nullptr;         // the game's score, rewritten once doubled
    platform::UIText* addedPointsText = nullptr;          // optional: the "+<points>" banked, likewise
    platform::GameObject* doublePointsButton = nullptr;   // the offer; its button calls DoublePoints
    platform::GameObject* rewardAdUnavailable = nullptr;  // "no video" notice; hidden at first

    BigNumber numberFormatter;  // the working number of every label
    // Under a price, on a line of its own, in the smaller size.
    static constexpr const char* ptsDescriptor = "\n<size=10>PTS</size>";
    // Shown in place of a price at the top level, which has no next one.
    static constexpr const char* topLevelPrice = "MAX";

    // The two buy buttons: buy a level, then refresh both upgrades (one purchase can make the other
    // unaffordable) and the points.
    void UpgradeFireRate();
    void UpgradeDamage();
    // The double-points offer: asks for a rewarded video. The offer goes once the video shows; with
    // no video to show the player is told at once and keeps the offer to try again.
    void DoublePoints();
    // The rewarded video's result: Finished doubles the game's points, Failed shows the notice.
    void RewardCallback(platform::AdShowResult result);

  protected:
    void Awake() override;
    // The labels are filled each time the panel is shown, so that its first look (at the end of a
    // game) includes the points the game just banked.
    void OnEnable() override;

  private:
    void UpdateFireRateButton();
    void UpdateDamageButton();
    void UpdateTotalPoints();
    void UpdateUpgrade(uint16_t level, platform::UIText& levelLabel, platform::UIText& priceLabel,
                       platform::Button& button);
};
