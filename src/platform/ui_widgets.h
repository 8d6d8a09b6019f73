// Canvas widgets for screens, built on ui.h: a one-line text field, a slider set by code and an
// animator of simple keyframed clips started by a named trigger.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"
#include "platform/ui.h"

namespace platform {

// A one-line text field. A press on it (on a raycast-target graphic of its object or below, such as its
// background image) gives it the keyboard; a press anywhere else, Escape, Enter or hiding it takes the
// keyboard away. While it has the keyboard, typed characters are appended (up to characterLimit
// characters, counted as code points; 0: no limit), Backspace removes the last one, Enter raises
// onSubmit, and a caret blinks after the text. Its text is shown by textComponent as plain text (no
// markup is read in what a player types); placeholder, if set, shows while the text is empty and the
// field does not have the keyboard. While it has the keyboard, Input::TextEntryWanted() is on.
class InputField : public Renderer, public PointerTarget {
  public:
    UIText* textComponent = nullptr;  // authored: the label that shows the text
    UIText* placeholder = nullptr;    // authored, optional: shown while empty and not focused
    int characterLimit = 0;
    bool interactable = true;
    bool focusOnEnable = false;  // takes the keyboard each time it is shown
    Color caretColor{1, 1, 1, 1};
    float caretWidth = 5;  // canvas units

    Event<const std::string&> onValueChanged;  // after each edit, with the new text
    Event<const std::string&> onSubmit;        // Enter, with the text
    Event<const std::string&> onEndEdit;       // the keyboard was taken away (also after a submit)

    // The text as typed.
    const std::string& Text() const { return text; }
    // Replaces the text (cut to the limit); raises no event.
    void SetText(std::string_view value);
    bool Focused() const;
    // Gives this field the keyboard (taking it from another field).
    void Focus();
    // Takes the keyboard away from this field, raising onEndEdit; nothing when it does not have it.
    void Blur();

    // The field that has the keyboard, or null.
    static InputField* FocusedField();
    // A press went to target: a focused field other than target loses the keyboard (ui.cpp).
    static void FocusPressed(const PointerTarget* target);

    ~InputField() override;

    // The caret, while the field has the keyboard.
    void Draw(DrawList& list) const override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnPointerDown(Vec2 point) override;

  private:
    void Show() const;  // copies the text to the labels
    void Apply(std::string_view typed);

    std::string text;
    float focusedAt = 0;  // game time the keyboard came, for the caret's blink
};

// A slider whose value is set by code (a display: it takes no presses). Its value lies in
// [minValue, maxValue]; fill, if set, is stretched from the slider's left edge to the value and handle,
// if set, is moved along the slider to it (their anchors, pivots and x positions are set by the slider).
class UISlider : public Component {
  public:
    float minValue = 0, maxValue = 1;
    RectTransform* fill = nullptr;    // authored, optional
    RectTransform* handle = nullptr;  // authored, optional

    float Value() const { return value; }
    // Where the value lies between minValue (0) and maxValue (1).
    float NormalizedValue() const;
    // Sets the value (clamped to the range) and moves the fill and the handle at once.
    void SetValue(float v);

  protected:
    void Awake() override { SetValue(value); }

  private:
    float value = 0;
};

// A key of an animation track: the value at time seconds after the animation's start.
struct UIKey {
    float time = 0;
    float value = 0;
};
struct UIPositionKey {
    float time = 0;
    Vec2 offset;  // from the element's authored anchoredPosition, in its parent's units
};

// A simple authored animation of one element: keyframes of uniform scale (times the authored local
// scale), alpha (its CanvasGroup's, made when first needed) and position, eased between keys and held at
// the last key. An empty track leaves that property alone.
struct UIAnimation {
    std::string trigger;  // the name that starts it ("Outro")
    std::vector<UIKey> scale;
    std::vector<UIKey> alpha;
    std::vector<UIPositionKey> position;
    bool smooth = true;            // ease in and out between keys; false: straight lines
    bool deactivateAtEnd = false;  // hides the element once the last key is reached
};

// Plays an element's animations: SetTrigger(name) starts the animation of that trigger from its
// beginning, replacing the one playing. It advances with the game clock while the element is active.
// Each time the element is shown again it returns to its authored scale, position and alpha, then
// plays the animation named by onEnableTrigger, if any (an entrance). The values of a started
// animation's first keys apply at once.
class UIAnimator : public Component {
  public:
    std::vector<UIAnimation> animations;
    std::string onEnableTrigger;

    // Adds an animation for trigger and gives it to be filled in (while the scene is built).
    UIAnimation& Add(std::string trigger);

    // Starts the animation of trigger. An unknown trigger logs a warning naming the object.
    void SetTrigger(std::string_view trigger);
    // The animation playing (or held at its end), or null.
    const UIAnimation* Current() const;
    // Seconds since the current animation started.
    float Elapsed() const { return elapsed; }
    // Whether the current animation has keys still ahead.
    bool Playing() const;

  protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void Rest();
    void Apply();

    int current = -1;  // index into animations
    float elapsed = 0;
    bool startedWhileHidden = false;
    Vec2 restPosition;
    Vec3 restScale{1, 1, 1};
};

}  // namespace platform
