#include "scene/end_screen.h"

#include <string>
#include <utility>

#include "platform/back_key.h"
#include "platform/ui_widgets.h"
#include "progression/end_game_controller.h"
#include "progression/upgrade_ui_controller.h"
#include "scene/powerup_art.h"
#include "scene/screen_art.h"
#include "settings.h"

using platform::AddImage;
using platform::AddLabel;
using platform::AddRectTransform;
using platform::Color;
using platform::GameObject;
using platform::Scene;
using platform::TextAlignment;
using platform::UIText;
using platform::Vec2;

namespace {

// The screen's colours, after the field's: white titles, the score's gold, a muted blue for
// captions, and buttons in block colours.
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kGold{1.0f, 0.82f, 0.25f, 1};
constexpr Color kCaption{0.68f, 0.73f, 0.9f, 1};
constexpr Color kNotice{1.0f, 0.62f, 0.45f, 1};
constexpr Color kBuyGreen{0.22f, 0.74f, 0.4f, 1};
constexpr Color kOfferViolet{0.58f, 0.38f, 0.95f, 1};
constexpr Color kReplayCyan{0.1f, 0.66f, 0.9f, 1};
constexpr Color kDim{0.01f, 0.01f, 0.05f, 0.72f};

// An element hanging from the top centre of parent, its centre `down` canvas units below the top
// edge and `across` right of the middle.
GameObject& Element(Scene& scene, const char* name, GameObject& parent, float across, float down, Vec2 size) {
    GameObject& o = scene.CreateObject(name, &parent.transform);
    AddRectTransform(o, {0.5f, 1}, {0.5f, 0.5f}, {across, -down}, size);
    return o;
}

// A label filling its own element.
UIText& Label(Scene& scene, const char* name, GameObject& parent, float across, float down, Vec2 size,
              std::string text, float fontSize, Color color,
              TextAlignment alignment = TextAlignment::Center) {
    GameObject& o = Element(scene, name, parent, across, down, size);
    UIText& label = AddLabel(o, std::move(text), fontSize, kEndScreenOrder);
    label.color = color;
    label.alignment = alignment;
    label.sizeTagScale = platform::kReferenceCanvasScale;
    return label;
}

// A button: a raised tile of the colour with a label on it. The label is returned through `label`.
platform::Button& TileButton(Scene& scene, const char* name, GameObject& parent, float across, float down,
                             Vec2 size, Color color, std::string text, float fontSize, UIText*& label) {
    GameObject& o = Element(scene, name, parent, across, down, size);
    AddImage(o, color, kEndScreenOrder,
             art::ButtonTile(static_cast<int>(size.x), static_cast<int>(size.y), 0.26f * size.y));
    GameObject& face = scene.CreateObject("Label", &o.transform);
    // The label sits on the tile's face, a little above the lip.
    AddRectTransform(face, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.05f * size.y}, size);
    label = &AddLabel(face, std::move(text), fontSize, kEndScreenOrder);
    label->sizeTagScale = platform::kReferenceCanvasScale;
    return o.AddComponent<platform::Button>();
}

// One upgrade's row on the card: its icon, name, level, what a level does, and the buy button with
// the price on it.
struct UpgradeRow {
    UIText* level = nullptr;
    UIText* price = nullptr;
    platform::Button* button = nullptr;
};
UpgradeRow BuildUpgradeRow(Scene& scene, GameObject& card, const char* name, const char* effect, float down,
                           platform::Sprite icon) {
    UpgradeRow row;
    GameObject& iconObject = Element(scene, "Icon", card, -372, down, {124, 124});
    AddImage(iconObject, kWhite, kEndScreenOrder, std::move(icon));
    Label(scene, "Name", card, -90, down - 46, {400, 60}, name, 52, kWhite, TextAlignment::Left);
    row.level =
        &Label(scene, "Level", card, -90, down + 6, {400, 46}, "LEVEL 1", 38, kGold, TextAlignment::Left);
    Label(scene, "Effect", card, -90, down + 50, {400, 40}, effect, 26, kCaption, TextAlignment::Left);
    row.button = &TileButton(scene, "Buy", card, 300, down, {290, 150}, kBuyGreen, "", 56, row.price);
    return row;
}

// The result card's height with the double-points offer (and room for the line under it) and without;
// the card keeps its centre, so without the offer the result sits in the middle of the same band.
constexpr float kResultCentre = 735, kResultHeight = 510, kResultHeightWithoutOffer = 310;

// Fits the result card to what it holds: shorter, with no empty band, whenever the offer is hidden
// (ads off, a game of no points, or once a video has played). Its pieces hang from its top edge.
class ResultCardLayout : public platform::Component {
  public:
    platform::RectTransform* card = nullptr;
    platform::UIImage* image = nullptr;
    const GameObject* offer = nullptr;
    platform::Sprite withOffer, withoutOffer;

  protected:
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }

  private:
    void Apply() {
        const bool shown = offer->ActiveSelf();
        if (laidOut && shown == withOfferNow) return;
        laidOut = true;
        withOfferNow = shown;
        card->size.y = shown ? kResultHeight : kResultHeightWithoutOffer;
        image->sprite = shown ? withOffer : withoutOffer;
    }

    bool laidOut = false, withOfferNow = false;
};

}  // namespace

EndScreen BuildEndScreen(Scene& scene, GameManager& gameManager, ScoreController& score, UIText& scoreLabel) {
    EndScreen screen;
    GameObject& panel = scene.CreateObject("EndGame");
    AddRectTransform(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, platform::kCanvasSize);
    screen.panel = &panel;
    // The dim over the field; it also takes every press that misses the screen's buttons.
    AddImage(panel, kDim, kEndScreenDimOrder);

    // The top of the screen stays the HUD's: the score, the new-best marker and the save notice.
    // Below it, a card behind the game's result and the offer keeps them clear of the field's numbers.
    // Its pieces are placed from its top edge.
    GameObject& header = Element(scene, "Result", panel, 0, kResultCentre, {960, kResultHeight});
    platform::UIImage& headerImage = AddImage(header, kWhite, kEndScreenOrder);
    Label(scene, "Title", header, 0, 76, {1000, 110}, "GAME OVER", 96, kWhite);
    UIText& added = Label(scene, "AddedPoints", header, 0, 180, {1000, 120}, "+0", 104, kGold);
    Label(scene, "AddedCaption", header, 0, 258, {1000, 46}, "POINTS BANKED", 36, kCaption);

    UIText* offerLabel = nullptr;
    screen.doublePoints = &TileButton(scene, "DoublePoints", header, 0, 374, {740, 156}, kOfferViolet,
                                      "x2 POINTS\n<size=10>WATCH A VIDEO</size>", 52, offerLabel);
    GameObject& offer = screen.doublePoints->gameObject();
    UIText& notice = Label(scene, "RewardAdUnavailable", header, 0, 476, {940, 46},
                           "No video to watch right now. Try again soon.", 32, kNotice);
    notice.gameObject().SetActive(false);
    auto& headerLayout = header.AddComponent<ResultCardLayout>();
    headerLayout.card = header.GetComponent<platform::RectTransform>();
    headerLayout.image = &headerImage;
    headerLayout.offer = &offer;
    headerLayout.withOffer = art::Card(960, static_cast<int>(kResultHeight), 44);
    headerLayout.withoutOffer = art::Card(960, static_cast<int>(kResultHeightWithoutOffer), 44);

    // The upgrades card.
    constexpr float cardTop = 1000, cardHeight = 610;
    GameObject& card = Element(scene, "Upgrades", panel, 0, cardTop + cardHeight / 2, {960, cardHeight});
    AddImage(card, kWhite, kEndScreenOrder, art::Card(960, static_cast<int>(cardHeight), 44));
    Label(scene, "PointsCaption", card, 0, 56, {900, 46}, "YOUR POINTS", 36, kCaption);
    UIText& total = Label(scene, "TotalPoints", card, 0, 126, {900, 96}, "0", 88, kGold);
    UpgradeRow fire =
        BuildUpgradeRow(scene, card, "FIRE RATE", "MORE SHOTS EACH SECOND", 300, art::FireRateIcon(1));
    UpgradeRow damage =
        BuildUpgradeRow(scene, card, "DAMAGE", "MORE DAMAGE EACH HIT", 484, art::DamageIcon(1));

    UIText* replayLabel = nullptr;
    screen.replay =
        &TileButton(scene, "Replay", panel, 0, 1730, {640, 160}, kReplayCyan, "PLAY AGAIN", 70, replayLabel);

    // The rate panel hangs over the rest of the screen; the rate screen fills it.
    GameObject& rateUs = scene.CreateObject("RateUs", &panel.transform);
    AddRectTransform(rateUs, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, platform::kCanvasSize);
    rateUs.SetActive(false);
    screen.rateUs = &rateUs;

    // The screen comes in with a short fade and settle, and fades out on replay.
    auto& animator = panel.AddComponent<platform::UIAnimator>();
    animator.onEnableTrigger = "Intro";
    platform::UIAnimation& intro = animator.Add("Intro");
    intro.alpha = {{0, 0}, {0.3f, 1}};
    intro.position = {{0, {0, -60}}, {0.35f, {0, 0}}};
    platform::UIAnimation& outro = animator.Add("Outro");
    outro.alpha = {{0, 1}, {EndGameController::kOutroSeconds * 0.9f, 0}};
    outro.scale = {{0, 1}, {EndGameController::kOutroSeconds, 1.05f}};
    screen.animator = &animator;

    EndGameController& controller = panel.AddComponent<EndGameController>();
    controller.addedPoints = &added;
    controller.animator = &animator;
    controller.rateUs = &rateUs;
    screen.controller = &controller;
    screen.replay->onClick.Subscribe(controller, [&controller] { controller.Replay(); });
    // Escape leaves the screen the way its own button does: on to the idle field and the menu, where a
    // second Escape quits. (The rate prompt over it, shown later, takes an Escape first.)
    auto& back = panel.AddComponent<platform::BackTarget>();
    back.onBack.Subscribe(controller, [&controller] { controller.Replay(); });

    UpgradeUIController& upgrades = card.AddComponent<UpgradeUIController>();
    upgrades.fireRateUpgradeText = fire.price;
    upgrades.fireRateLevel = fire.level;
    upgrades.fireRateButton = fire.button;
    upgrades.damageUpgradeText = damage.price;
    upgrades.damageLevel = damage.level;
    upgrades.damageRateButton = damage.button;
    upgrades.totalPointsText = &total;
    upgrades.gameManager = &gameManager;
    upgrades.scoreCtrl = &score;
    upgrades.currentScoreText = &scoreLabel;
    upgrades.addedPointsText = &added;
    upgrades.doublePointsButton = &offer;
    upgrades.rewardAdUnavailable = &notice.gameObject();
    screen.upgrades = &upgrades;
    screen.fireRate = fire.button;
    screen.damage = damage.button;
    fire.button->onClick.Subscribe(upgrades, [&upgrades] { upgrades.UpgradeFireRate(); });
    damage.button->onClick.Subscribe(upgrades, [&upgrades] { upgrades.UpgradeDamage(); });
    screen.doublePoints->onClick.Subscribe(upgrades, [&upgrades] { upgrades.DoublePoints(); });
    // With ads turned off there is never a video to watch: no offer.
    offer.SetActive(settings::AdsEnabled());

    panel.SetActive(false);
    return screen;
}
