/*
 * Builds the score server's client, the hall-of-fame panel and the name-entry panel, and links
 * each controller to the widgets it drives. BuildOnlineScreens makes the hall of fame before the
 * name entry, because the entry keeps a pointer to the hall's panel. Both panels are left
 * inactive. Their controllers and the list's rows refer to one ScoreAsset without owning it, so it
 * has to outlive the scene's objects. Button presses and Escape reach the controllers through
 * subscriptions made here.
 */
#include "scene/online_screens.h"

#include <string>
#include <utility>

#include "online/hall_of_fame_controller.h"
#include "online/highscore_controller.h"
#include "online/json_requester.h"
#include "online/score_asset.h"
#include "online/scroll_cell_controller.h"
#include "platform/back_key.h"
#include "platform/score_list_view.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "scene/art.h"
#include "settings.h"

using platform::AddImage;
using platform::AddLabel;
using platform::AddRectTransform;
using platform::Color;
using platform::GameObject;
using platform::Scene;
using platform::UIText;
using platform::Vec2;

namespace {

// At alpha 0.88 about an eighth of the scene behind a panel still shows through.
constexpr Color kDim{0.02f, 0.03f, 0.08f, 0.88f};
constexpr Color kGold{1.0f, 0.82f, 0.25f, 1};
constexpr Color kSubmitColor{0.30f, 0.75f, 0.40f, 1};
constexpr Color kSkipColor{0.45f, 0.48f, 0.58f, 1};
constexpr Color kCloseColor{0.30f, 0.55f, 0.95f, 1};
constexpr Color kQuiet{0.75f, 0.78f, 0.88f, 1};
constexpr Color kHintColor{1.0f, 0.55f, 0.45f, 1};

// The longest name the score server takes.
constexpr int kNameCharacters = 16;
constexpr float kRowHeight = 112;
// At 1180 units high the list shows about ten and a half rows of 112 units at once.
constexpr Vec2 kListSize{960, 1180};

GameObject& FullScreenPanel(Scene& scene, const char* name, int order) {
    GameObject& panel = scene.CreateObject(name);
    AddRectTransform(panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, platform::kCanvasSize);
    AddImage(panel, kDim, order);  // dims the field and takes every press on the panel
    return panel;
}

// `at` is the offset of the label's centre from the parent's centre, y upwards. The returned
// component lets the caller set the colour or keep a pointer for text that changes later.
UIText& Label(Scene& scene, GameObject& parent, const char* name, std::string text, float fontSize, Vec2 at,
              Vec2 size, int order) {
    GameObject& o = scene.CreateObject(name, &parent.transform);
    AddRectTransform(o, {0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
    return AddLabel(o, std::move(text), fontSize, order);
}

platform::Button& MakeButton(Scene& scene, GameObject& parent, const char* name, const char* text,
                             Color color, Vec2 at, Vec2 size, int order) {
    GameObject& o = scene.CreateObject(name, &parent.transform);
    AddRectTransform(o, {0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
    // The badge is painted for the button's own proportions, e.g. 400 / 140, about 2.86, so its
    // shape fits the rectangle.
    AddImage(o, color, order, art::LabelBadge(size.x / size.y, 1, 1));
    GameObject& face = scene.CreateObject("Text", &o.transform);
    AddRectTransform(face, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, size);
    AddLabel(face, text, 60, order);
    return o.AddComponent<platform::Button>();
}

// One row of the list: a faint band, the player's highlight behind it, rank and name on the left,
// the score on the right, and the underline.
platform::Template RowTemplate(ScoreAsset& asset, int order) {
    // The list keeps this function and builds rows after RowTemplate has returned, so `asset` is
    // held by reference and must still exist then; `order` is copied.
    return [&asset, order](Scene& scene) -> GameObject& {
        GameObject& row = scene.CreateObject("ScoreRow");
        // Anchor and pivot are both at the top centre, so a row hangs down from the top edge of
        // its parent.
        AddRectTransform(row, {0.5f, 1}, {0.5f, 1}, {}, {kListSize.x, kRowHeight});
        auto& cell = row.AddComponent<ScrollCellController>();
        cell.scoreAsset = &asset;

        GameObject& highlight = scene.CreateObject("MyScore", &row.transform);
        // The highlight is 98 units high in a 112-unit row and raised by 4, so it starts 11 units
        // above the row's bottom, where the underline lies (6 to 12).
        AddRectTransform(highlight, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 4}, {kListSize.x - 8, kRowHeight - 14});
        platform::UIImage& glow = AddImage(highlight, {1.0f, 0.85f, 0.35f, 0.22f}, order,
                                           art::LabelBadge((kListSize.x - 8) / (kRowHeight - 14), 1, 1));
        glow.raycastTarget = false;  // the list takes the drags
        highlight.SetActive(false);
        cell.myScoreHighlight = &highlight;

        GameObject& name = scene.CreateObject("PlayerName", &row.transform);
        // Anchor and pivot share the left edge, so 36 is the margin itself; the score mirrors this
        // on the right with -36.
        AddRectTransform(name, {0, 0.5f}, {0, 0.5f}, {36, 6}, {600, kRowHeight - 20});
        cell.playerName = &AddLabel(name, "", 54, order);
        cell.playerName->alignment = platform::TextAlignment::Left;

        GameObject& value = scene.CreateObject("Score", &row.transform);
        AddRectTransform(value, {1, 0.5f}, {1, 0.5f}, {-36, 6}, {300, kRowHeight - 20});
        cell.score = &AddLabel(value, "", 54, order);
        cell.score->alignment = platform::TextAlignment::Right;

        GameObject& line = scene.CreateObject("Underline", &row.transform);
        AddRectTransform(line, {0.5f, 0}, {0.5f, 0}, {0, 6}, {kListSize.x - 60, 6});
        cell.underline = &AddImage(line, asset.DefaultUnderlineColor(), order);
        cell.underline->raycastTarget = false;
        return row;
    };
}

HallOfFameController& BuildHallOfFame(Scene& scene, ScoreAsset& asset) {
    constexpr int order = kHallOfFameOrder;
    GameObject& panel = FullScreenPanel(scene, "HallOfFame", order);
    Label(scene, panel, "Title", "HALL OF FAME", 104, {0, 800}, {1000, 130}, order).color = kGold;
    UIText& status = Label(scene, panel, "Status", "", 44, {0, 700}, {1040, 70}, order);
    status.color = kQuiet;

    GameObject& listObject = scene.CreateObject("List", &panel.transform);
    // The list spans y -550 to 630 from the panel's centre, between the status line, whose lower
    // edge is at 665, and the close button, whose upper edge is at -650. A change to kListSize has
    // to keep within these.
    AddRectTransform(listObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, kListSize);
    AddImage(listObject, {1, 1, 1, 0.04f}, order);  // takes the presses between rows: drags scroll
    auto& list = listObject.AddComponent<platform::ScoreListView>();
    list.rowHeight = kRowHeight;
    list.rowTemplate = RowTemplate(asset, order);

    auto& controller = panel.AddComponent<HallOfFameController>();
    controller.scoreAsset = &asset;
    controller.list = &list;
    controller.status = &status;
    // The row count comes from the controller's own member, so the controller has to be added
    // before this link can be made.
    list.itemCount = controller.placeholderRows;

    platform::Button& close =
        MakeButton(scene, panel, "Close", "CLOSE", kCloseColor, {0, -720}, {480, 140}, order);
    // The lambda refers to the component itself, not to the local name, so it stays usable after
    // this function returns for as long as the component lives.
    close.onClick.Subscribe(controller, [&controller] { controller.OnCloseButton(); });
    auto& back = panel.AddComponent<platform::BackTarget>();  // Escape closes it, as the button does
    back.onBack.Subscribe(controller, [&controller] { controller.OnCloseButton(); });
    panel.SetActive(false);
    return controller;
}

HighscoreController& BuildHighscoreEntry(Scene& scene, EndGameController& endGame,
                                         HallOfFameController& hallOfFame, ScoreAsset& asset) {
    constexpr int order = kHighscoreOrder;
    GameObject& panel = FullScreenPanel(scene, "Highscore", order);
    // The panel's contents, which the outro shrinks and fades.
    GameObject& card = scene.CreateObject("Card", &panel.transform);
    // The card is separate from the panel so that its contents can be animated without touching
    // the dimming image.
    AddRectTransform(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {1000, 1100});

    Label(scene, card, "Title", "NEW BEST!", 120, {0, 420}, {1000, 150}, order).color = kGold;
    UIText& best = Label(scene, card, "Best", "", 96, {0, 280}, {1000, 120}, order);
    Label(scene, card, "Prompt", "Enter your name for the hall of fame", 48, {0, 150}, {1000, 70}, order)
        .color = kQuiet;

    GameObject& field = scene.CreateObject("NameField", &card.transform);
    AddRectTransform(field, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20}, {820, 140});
    // The float literal matters: 820 / 140 in integers would give 5 instead of about 5.86 and
    // paint the badge for the wrong shape.
    AddImage(field, {1, 1, 1, 0.12f}, order, art::LabelBadge(820.0f / 140, 1, 1));
    GameObject& typed = scene.CreateObject("Text", &field.transform);
    AddRectTransform(typed, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {760, 120});
    UIText& typedText = AddLabel(typed, "", 68, order);
    GameObject& placeholder = scene.CreateObject("Placeholder", &field.transform);
    // The placeholder fills the same rectangle as the typed text; the input field is given both,
    // so it can tell them apart.
    AddRectTransform(placeholder, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {760, 120});
    UIText& placeholderText = AddLabel(placeholder, "Your name", 64, order);
    placeholderText.color = {1, 1, 1, 0.35f};
    auto& input = field.AddComponent<platform::InputField>();
    input.textComponent = &typedText;
    input.placeholder = &placeholderText;
    input.characterLimit = kNameCharacters;
    input.focusOnEnable = true;
    input.sortingOrder = order;

    UIText& hint = Label(scene, card, "Hint", "", 44, {0, -100}, {1000, 70}, order);
    hint.color = kHintColor;

    // Two 400-unit buttons centred at -230 and 230 leave a gap of 60 units between them.
    platform::Button& submit =
        MakeButton(scene, card, "Submit", "SUBMIT", kSubmitColor, {-230, -260}, {400, 140}, order);
    platform::Button& skip =
        MakeButton(scene, card, "Skip", "SKIP", kSkipColor, {230, -260}, {400, 140}, order);

    auto& animator = card.AddComponent<platform::UIAnimator>();
    platform::UIAnimation& outro = animator.Add("outro");
    // Each key is a time and a value. Both curves end at 80% of kOutroSeconds, so the card is
    // fully transparent for the last fifth; an outro of 0.5 s would finish fading at 0.4 s.
    // Deriving the times from the controller's constant keeps the two in step.
    outro.scale = {{0, 1}, {HighscoreController::kOutroSeconds * 0.8f, 0.85f}};
    outro.alpha = {{0, 1}, {HighscoreController::kOutroSeconds * 0.8f, 0}};

    auto& controller = panel.AddComponent<HighscoreController>();
    controller.endGame = &endGame;
    // The entry receives only the hall's panel object, not its controller.
    controller.hallOfFame = &hallOfFame.gameObject();
    controller.nameField = &input;
    controller.scoreAsset = &asset;
    controller.animator = &animator;
    controller.hint = &hint;
    controller.bestScore = &best;
    submit.onClick.Subscribe(controller, [&controller] { controller.OnSubmitButton(); });
    skip.onClick.Subscribe(controller, [&controller] { controller.OnSkipButton(); });
    auto& back = panel.AddComponent<platform::BackTarget>();  // Escape (once the field lets go) skips
    // Escape goes through the same handler as the skip button, so both ways out behave alike.
    back.onBack.Subscribe(controller, [&controller] { controller.OnSkipButton(); });
    panel.SetActive(false);
    return controller;
}

}  // namespace

ScoreAsset& SharedScoreAsset() {
    // Constructed at the first call and kept until the program ends, so the pointers and
    // references that scenes hold to it stay valid across reloads.
    static ScoreAsset asset;
    return asset;
}

OnlineScreens BuildOnlineScreens(Scene& scene, EndGameController& endGame, ScoreAsset& asset) {
    OnlineScreens screens;
    screens.scoreAsset = &asset;
    // The requester is not linked to either controller here; callers reach it through the returned
    // struct.
    auto& requester = scene.CreateObject("JSONRequester").AddComponent<JSONRequester>();
    requester.url = settings::ScoreServerUrl();
    requester.secret = settings::ScoreAuthorization();
    screens.requester = &requester;
    screens.hallOfFame = &BuildHallOfFame(scene, asset);
    screens.highscore = &BuildHighscoreEntry(scene, endGame, *screens.hallOfFame, asset);
    return screens;
}
