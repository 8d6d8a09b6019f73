/*
 * Builds the main menu, the screenshot taker and the rate prompt out of UI elements, and hooks
 * their buttons to controllers. The small helpers create an element under a parent and put a
 * label, picture or button on it; the builders then store pointers to those pieces in the
 * controllers that drive them. The menu's pieces and its controllers all hang on one root object,
 * so switching that root off puts the whole menu away. Drawing order is set by explicit numbers,
 * not by who is whose parent.
 */
#include "scene/main_menu.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/back_key.h"
#include "platform/screen_ripple.h"
#include "platform/ui.h"
#include "platform/ui_widgets.h"
#include "presentation/main_menu_controller.h"
#include "presentation/rate_this_app.h"
#include "presentation/screenshot.h"
#include "presentation/tutorial_slider_controller.h"
#include "progression/ship_select_controller.h"
#include "scene/menu_art.h"
#include "scene/ship_templates.h"
#include "settings.h"

using platform::Color;
using platform::GameObject;
using platform::Scene;
using platform::Vec2;

namespace {

// Where the pieces sit: canvas units up from the bottom edge, across from the centre.
constexpr float kTitleY = 1560;
constexpr float kBestCaptionY = 1430;
constexpr float kBestY = 1362;
constexpr float kButtonsY = 1175;
constexpr float kButtonCaptionY = 1068;
constexpr float kShipsCaptionY = 990;
constexpr float kShipsY = 845;
// The text is 46 high with a box of 1.3 times that, about 60 units, so centred at 680 it reaches
// down to about 650. That is just where the play area begins, so moving it lower would put it over
// the play surface.
constexpr float kLockTextY = 680;
constexpr float kPlayPromptY = 578;
constexpr float kSliderY = 478;
constexpr float kSteerHintY = 398;
// Buttons are 190 wide and ship tiles 210, so a step of 260 leaves gaps of 70 and 50 units.
constexpr float kColumn = 260;  // between the centres of the buttons, and of the ship slots

constexpr Vec2 kButtonSize{190, 150};
constexpr Vec2 kSlotTileSize{210, 210};
constexpr Vec2 kShipSize{150, 150};

constexpr Color kTitleColor{1.0f, 0.86f, 0.4f, 1};
constexpr Color kCaptionColor{0.66f, 0.72f, 0.86f, 1};
constexpr Color kRimColor{0.55f, 0.62f, 0.8f, 1};
constexpr Color kSelectionColor{0.4f, 0.95f, 0.85f, 1};
constexpr Color kPromptColor{1.0f, 0.86f, 0.4f, 1};

// The pivot is the element's centre, so at places that centre relative to the anchor point in the
// parent. The default anchor is the middle of the parent's bottom edge; an element meant to sit in
// the middle of its parent has to pass {0.5, 0.5}, or its centre lands on that edge.
GameObject& Element(Scene& scene, const std::string& name, GameObject& parent, Vec2 at, Vec2 size,
                    Vec2 anchor = {0.5f, 0}) {
    GameObject& object = scene.CreateObject(name, &parent.transform);
    platform::AddRectTransform(object, anchor, {0.5f, 0.5f}, at, size);
    return object;
}

platform::UIText& Label(Scene& scene, const std::string& name, GameObject& parent, Vec2 at,
                        const std::string& text, float fontSize, Color color, int order = kMenuOrder) {
    GameObject& object = Element(scene, name, parent, at, {1040, fontSize * 1.3f});
    platform::UIText& label = platform::AddLabel(object, text, fontSize, order);
    label.color = color;
    return label;
}

// A picture that only shows: presses go through it to what lies below.
platform::UIImage& Picture(GameObject& object, platform::Sprite sprite, int order,
                           Color color = {1, 1, 1, 1}) {
    platform::UIImage& image = platform::AddImage(object, color, order, std::move(sprite));
    image.raycastTarget = false;
    return image;
}

// The caption is a child of parent, not of the button, so its height is measured from the same
// bottom edge as the button's. The image keeps its default press handling, unlike one made by
// Picture.
platform::Button& MenuButton(Scene& scene, const std::string& name, GameObject& parent, float x,
                             platform::Sprite picture, const std::string& caption) {
    GameObject& object = Element(scene, name, parent, {x, kButtonsY}, kButtonSize);
    platform::AddImage(object, {1, 1, 1, 1}, kMenuOrder, std::move(picture));
    Label(scene, "Caption", parent, {x, kButtonCaptionY}, caption, 36, kCaptionColor);
    return object.AddComponent<platform::Button>();
}

std::string Upper(std::string text) {
    // The lambda takes an unsigned char because toupper is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes. The conversion goes byte by byte, so multi-byte
    // letters are not handled as letters.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

}  // namespace

MainMenu BuildMainMenu(Scene& scene, GameManager& gameManager, platform::ScreenRipple& ripple) {
    MainMenu menu;
    GameObject& root = scene.CreateObject("Main Menu");
    platform::AddRectTransform(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, platform::kCanvasSize);
    menu.root = &root;
    MainMenuController& controller = *(menu.controller = &root.AddComponent<MainMenuController>());

    Label(scene, "Title", root, {0, kTitleY}, Upper(settings::ProductName()), 150, kTitleColor);
    Label(scene, "Best Caption", root, {0, kBestCaptionY}, "BEST SCORE", 44, kCaptionColor);
    controller.highScore = &Label(scene, "Best Score", root, {0, kBestY}, "0", 96, {1, 1, 1, 1});

    // Sound, effect quality and ranking.
    controller.soundOn = art::SoundButton(true);
    // The controller holds both pictures, while the button itself starts out with the "on" one.
    controller.soundOff = art::SoundButton(false);
    platform::Button& sound =
        *(menu.sound = &MenuButton(scene, "Sound", root, -kColumn, controller.soundOn, "SOUND"));
    controller.soundButton = &sound;
    sound.onClick.Subscribe(controller, [&controller] { controller.OnSoundButton(); });

    platform::Button& quality =
        *(menu.quality = &MenuButton(scene, "Quality", root, 0, art::MenuTile(190, 150), "EFFECTS"));
    // MenuButton tints its image white, which suits the finished pictures of the other two
    // buttons; the plain tile is given the rim colour afterwards.
    quality.gameObject().GetComponent<platform::UIImage>()->color = kRimColor;
    GameObject& qualityLabel = Element(scene, "Label", quality.gameObject(), {}, kButtonSize, {0.5f, 0.5f});
    controller.qualityButtonText =
        &platform::AddLabel(qualityLabel, MainMenuController::kHighQualityLabel, 76, kMenuOrder);
    quality.onClick.Subscribe(controller, [&controller] { controller.OnQualityButton(); });
    controller.rippleEffect = &ripple;

    platform::Button& ranking =
        *(menu.ranking = &MenuButton(scene, "Ranking", root, kColumn, art::RankingButton(), "RANKING"));
    controller.rankingButton = &ranking;
    ranking.onClick.Subscribe(controller, [&controller] { controller.OnRankingButton(); });

    // The ship chooser: a slot per ship on a tile, the marker under the chosen ship, a lock over each
    // locked one, and the line that says how to unlock a pressed locked ship.
    ShipSelectController& ships = *(menu.ships = &root.AddComponent<ShipSelectController>());
    ships.gameManager = &gameManager;
    Label(scene, "Ships Caption", root, {0, kShipsCaptionY}, "CHOOSE YOUR SHIP", 44, kCaptionColor);
    GameObject& row = Element(scene, "Ship Row", root, {0, kShipsY}, {kColumn * 3, kSlotTileSize.y});
    // The marker is a child of the row, as the slots are, so its position and theirs are measured
    // in the same frame. It starts in the row's centre, which is where slot 1 stands.
    GameObject& marker =
        Element(scene, "Selection", row, {}, {kSlotTileSize.x + 36, kSlotTileSize.y + 36}, {0.5f, 0.5f});
    Picture(marker, art::SelectionFrame(), kMenuOrder + 1, kSelectionColor);
    ships.selection = marker.GetComponent<platform::RectTransform>();
    for (int i = 0; i < ShipSelectController::kShipCount; ++i) {
        // Subtracting 1 centres a row of three: ships 0, 1 and 2 land at -260, 0 and 260. Another
        // ship count would need a different offset.
        const float x = kColumn * static_cast<float>(i - 1);
        GameObject& slot = Element(scene, "Ship " + std::to_string(i), row, {x, 0}, kShipSize, {0.5f, 0.5f});
        platform::AddImage(slot, {1, 1, 1, 1}, kMenuOrder + 2);  // the ship's picture, set by the chooser
        // The tile is the slot's child yet is drawn behind it, through the order numbers: tile 20,
        // selection marker 21, ship 22, lock 23.
        GameObject& tile = Element(scene, "Tile", slot, {}, kSlotTileSize, {0.5f, 0.5f});
        platform::AddImage(tile, kRimColor, kMenuOrder, art::MenuTile(210, 210));
        GameObject& lock = Element(scene, "Lock", slot, {}, kSlotTileSize, {0.5f, 0.5f});
        // The lock covers the slot but is a Picture, so it does not take the press; SelectShip can
        // then be called for a locked ship too.
        Picture(lock, art::ShipLock(), kMenuOrder + 3);
        // These three lists are parallel: entry i of each belongs to ship i, so they must grow
        // together.
        ships.shipsUIElement.push_back(slot.GetComponent<platform::RectTransform>());
        ships.locks.push_back(&lock);
        ships.ships.push_back(ShipTemplate(i));
        platform::Button& button = slot.AddComponent<platform::Button>();
        // i is captured by value, since the loop variable is gone by the time a press arrives.
        button.onClick.Subscribe(ships, [&ships, i] { ships.SelectShip(i); });
        menu.slots.push_back(&button);
    }
    // The line starts empty and with zero alpha, so nothing shows until the text and its colour
    // are changed.
    platform::UIText& lockText = Label(scene, "Lock Text", root, {0, kLockTextY}, "", 46, {1, 1, 1, 0});
    ships.shipBlockedText = menu.lockText = &lockText;

    // The tutorial hint over the play area: where to press, and a finger sweeping from side to side
    // the way the ship follows it.
    Label(scene, "Play Prompt", root, {0, kPlayPromptY}, "TAP HERE TO PLAY", 64, kPromptColor);
    GameObject& slider = Element(scene, "Tutorial Slider", root, {0, kSliderY}, {560, 12});
    // Track and fingertip lie over the play surface. As Pictures they let presses through, so a
    // tap right on the hint still starts the game.
    Picture(slider, art::SliderTrack(), kMenuOrder, {1, 1, 1, 0.25f});
    GameObject& handle = Element(scene, "Fingertip", slider, {}, {92, 92}, {0.5f, 0.5f});
    Picture(handle, art::Fingertip(), kMenuOrder + 1, {1, 1, 1, 0.85f});
    auto& sliderWidget = slider.AddComponent<platform::UISlider>();
    sliderWidget.handle = handle.GetComponent<platform::RectTransform>();
    sliderWidget.SetValue(0.5f);
    Label(scene, "Steer Hint", root, {0, kSteerHintY}, "HOLD AND SLIDE TO STEER", 40, kCaptionColor);
    menu.tutorial = &root.AddComponent<TutorialSliderController>();
    menu.tutorial->tutorialSlider = &sliderWidget;
    return menu;
}

Screenshot& BuildScreenshot(Scene& scene) {
    return scene.CreateObject("Screenshot").AddComponent<Screenshot>();
}

// Pieces use three drawing orders: dim and card at order, texts and button tiles at order + 1,
// button labels at order + 2. Whatever must appear over the prompt needs at least order + 3.
RateThisApp& BuildRatePanel(Scene& scene, GameObject& panel, int order) {
    auto& rate = panel.AddComponent<RateThisApp>();
    rate.androidID = settings::StoreId();
    rate.canvas = &panel;
    panel.AddComponent<platform::BackTarget>();  // the back key closes the prompt, as LATER does

    GameObject& dim = Element(scene, "Dim", panel, {}, platform::kCanvasSize, {0.5f, 0.5f});
    platform::AddImage(dim, {0, 0, 0, 0.6f}, order);  // takes the presses meant for what lies below
    // Heights inside the card count from its bottom edge, 0 to 720. The rate button spans 180 to
    // 320 and LATER 40 to 150, which leaves 30 units between them.
    GameObject& card = Element(scene, "Card", panel, {0, 60}, {900, 720}, {0.5f, 0.5f});
    platform::AddImage(card, kRimColor, order, art::MenuTile(900, 720));
    rate.title = &Label(scene, "Title", card, {0, 590}, "", 80, kTitleColor, order + 1);
    // Two short lines: the card is 900 units wide, and the question and the ask together are wider.
    Label(scene, "Text", card, {0, 478}, "Enjoying the game?\nTell others in the store.", 38, {1, 1, 1, 1},
          order + 1);
    Label(scene, "Reward", card, {0, 388}, "Rating unlocks the third ship.", 38, kSelectionColor, order + 1);

    GameObject& rateButton = Element(scene, "Rate", card, {0, 250}, {520, 140});
    platform::AddImage(rateButton, {1.0f, 0.8f, 0.3f, 1}, order + 1, art::MenuTile(520, 140));
    GameObject& rateLabel = Element(scene, "Label", rateButton, {}, {520, 140}, {0.5f, 0.5f});
    platform::AddLabel(rateLabel, "RATE NOW", 60, order + 2);
    rateButton.AddComponent<platform::Button>().onClick.Subscribe(rate, [&rate] { rate.OnRatePressed(); });

    GameObject& later = Element(scene, "Later", card, {0, 95}, {360, 110});
    platform::AddImage(later, kRimColor, order + 1, art::MenuTile(360, 110));
    GameObject& laterLabel = Element(scene, "Label", later, {}, {360, 110}, {0.5f, 0.5f});
    platform::AddLabel(laterLabel, "LATER", 46, order + 2).color = kCaptionColor;
    // LATER only hides the panel and does not call into rate, so the controller is not told of the
    // choice.
    later.AddComponent<platform::Button>().onClick.Subscribe(rate, [&panel] { panel.SetActive(false); });
    panel.AddComponent<platform::BackTarget>();  // Escape closes the prompt, as LATER does
    return rate;
}
