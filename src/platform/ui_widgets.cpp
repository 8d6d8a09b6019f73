/*
 * Runs three canvas widgets: a text field fed by each frame's typed text, a slider laid out from a
 * number, and an animator that samples keyframes. At most one field holds the keyboard, through
 * the shared pointer focusedField; Focus and Blur change it together with the input system's
 * text-entry wish, and typing goes from Update through Apply to the labels and events. The
 * animator's SetTrigger picks a clip, Update advances its time and Apply writes the sampled values
 * relative to the rest pose, which Awake has to record first.
 */
#include "platform/ui_widgets.h"

#include <algorithm>
#include <cmath>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"

namespace platform {

// ---------------------------------------------------------------- InputField

namespace {
InputField* focusedField = nullptr;

// The number of code points in UTF-8 text (continuation bytes are not counted).
int CodePoints(std::string_view text) {
    int n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Removes the last code point of text.
void PopCodePoint(std::string& text) {
    while (!text.empty()) {
        // Tested before the byte is popped: "a" followed by C3 A9 loses A9, then C3, and stops
        // with "a" left.
        bool lead = (static_cast<unsigned char>(text.back()) & 0xC0) != 0x80;
        text.pop_back();
        if (lead) return;
    }
}

// The length of the UTF-8 sequence that starts with byte b (1 for a stray byte).
size_t SequenceLength(unsigned char b) { return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1; }
}  // namespace

InputField::~InputField() {
    if (focusedField == this) {
        // Cleared here and not through Blur, so a field being destroyed raises no onEndEdit.
        focusedField = nullptr;
        Input::SetTextEntryWanted(false);
    }
}

InputField* InputField::FocusedField() { return focusedField; }

void InputField::FocusPressed(const PointerTarget* target) {
    if (focusedField && focusedField != target) focusedField->Blur();
}

bool InputField::Focused() const { return focusedField == this; }

void InputField::Focus() {
    if (focusedField == this || !interactable || !IsActiveAndEnabled()) return;
    // The old field lets go first: its Blur turns text entry off, which must come before it is
    // turned on below.
    if (focusedField) focusedField->Blur();
    focusedField = this;
    focusedAt = Time::GameTime();
    Input::SetTextEntryWanted(true);
    Show();
}

void InputField::Blur() {
    if (focusedField != this) return;
    // Cleared before Show, which asks Focused() for the placeholder, and before the event, so a
    // handler that calls Blur again returns at once.
    focusedField = nullptr;
    Input::SetTextEntryWanted(false);
    Show();
    onEndEdit.Invoke(text);
}

void InputField::SetText(std::string_view value) {
    text.clear();
    for (size_t i = 0; i < value.size();) {
        // A sequence cut off at the end of value is taken as far as it goes: E2 82 asks for 3
        // bytes but only 2 remain.
        size_t length = std::min(SequenceLength(static_cast<unsigned char>(value[i])), value.size() - i);
        if (characterLimit > 0 && CodePoints(text) >= characterLimit) break;
        text.append(value.substr(i, length));
        i += length;
    }
    Show();
}

void InputField::Awake() {
    if (!textComponent) {
        Log::Error("The text field on \"" + gameObject().name +
                   "\" has no textComponent: give it the label that shows its text");
        SetEnabled(false);
        return;
    }
    textComponent->richText = false;
    // The label's authored text becomes the field's starting text, cut to the limit.
    SetText(textComponent->text);
}

void InputField::OnEnable() {
    if (focusOnEnable) Focus();
}

void InputField::OnDisable() { Blur(); }

void InputField::Show() const {
    if (textComponent) textComponent->text = text;
    if (placeholder) placeholder->SetEnabled(text.empty() && !Focused());
}

void InputField::OnPointerDown(Vec2 /*point*/) {
    // Only a press asks the UI context; code that calls Focus is held back by the field's own flag
    // alone.
    if (interactable && ResolveUIContext(gameObject()).interactable) Focus();
}

void InputField::Update() {
    if (Focused()) Apply(Input::TypedThisFrame());
}

// Edits run in order and are reported once per batch. With a limit of 3 and the text "ab", typing
// c, d, Backspace, x gives "abc", drops d, then gives "ab" and "abx", with one onValueChanged.
void InputField::Apply(std::string_view typed) {
    bool changed = false;
    for (size_t i = 0; i < typed.size();) {
        char c = typed[i];
        if (c == '\b') {
            ++i;
            if (!text.empty()) {
                PopCodePoint(text);
                changed = true;
            }
            continue;
        }
        if (c == '\r' || c == '\x1b') {  // Enter submits, Escape leaves; either way the edit ends
            // Pending edits are reported before the submit, so listeners hear of the final text
            // first.
            if (changed) {
                Show();
                onValueChanged.Invoke(text);
                changed = false;
            }
            // An onValueChanged handler may already have blurred the field; then no submit is
            // raised. Blur follows, so onEndEdit comes after onSubmit, and the rest of typed is
            // dropped.
            if (c == '\r' && Focused()) onSubmit.Invoke(text);
            Blur();
            break;
        }
        size_t length = std::min(SequenceLength(static_cast<unsigned char>(c)), typed.size() - i);
        if (characterLimit <= 0 || CodePoints(text) < characterLimit) {
            text.append(typed.substr(i, length));
            changed = true;
        }
        i += length;
    }
    if (changed) {
        Show();
        onValueChanged.Invoke(text);
    }
}

void InputField::Draw(DrawList& list) const {
    if (!Focused() || !textComponent) return;
    // The caret blinks: shown for the first half of every second the field has had the keyboard.
    if (std::fmod(Time::GameTime() - focusedAt, 1.0f) >= 0.5f) return;
    Vec3 end = textComponent->LineEndOnCanvas();
    UIContext context = ResolveUIContext(gameObject());
    DrawItem item;
    item.space = DrawSpace::Canvas;
    item.order = textComponent->sortingOrder;
    item.center = {end.x + caretWidth, end.y, 0};
    // The z of the line end serves as a height here: 50 gives a caret 40 high.
    item.size = {caretWidth, end.z * 0.8f};
    item.color = {caretColor.r, caretColor.g, caretColor.b, caretColor.a * context.tint.a};
    item.clipped = context.clipped;
    item.clipMin = context.clip.min;
    item.clipMax = context.clip.max;
    list.Add(item);
}

// ---------------------------------------------------------------- UISlider

float UISlider::NormalizedValue() const {
    // A reversed range works too: from 10 to 0, the value 7.5 gives -2.5 / -10 = 0.25. Equal ends
    // give 0 instead of a division by zero.
    return maxValue != minValue ? std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f) : 0.0f;
}

void UISlider::SetValue(float v) {
    // std::clamp needs its low bound first, so a reversed range swaps the two.
    value = minValue <= maxValue ? std::clamp(v, minValue, maxValue) : std::clamp(v, maxValue, minValue);
    float t = NormalizedValue();
    const auto* track = gameObject().GetComponent<RectTransform>();
    if (fill) {
        fill->anchor = {0, fill->anchor.y};
        fill->pivot = {0, fill->pivot.y};
        fill->anchoredPosition.x = 0;
        // Pinned at the left, the fill grows rightwards: a track 200 wide at t = 0.25 gives 50.
        if (track) fill->size.x = track->size.x * t;
    }
    if (handle) {
        handle->anchor = {t, handle->anchor.y};
        handle->pivot = {0.5f, handle->pivot.y};
        handle->anchoredPosition.x = 0;
    }
}

// ---------------------------------------------------------------- UIAnimator

namespace {
float Ease(float t, bool smooth) { return smooth ? t * t * (3 - 2 * t) : t; }

// The value of a track at time t: eased between the keys around it, held before the first and after
// the last.
template <typename K, typename V, typename Get>
V Sample(const std::vector<K>& keys, float t, bool smooth, Get get) {
    // Keys must not be empty and must ascend in time, as the loop stops at the first key not
    // before t. Keys 1 at 0 s and 2 at 0.5 s give 1.5 at 0.25 s.
    if (t <= keys.front().time) return get(keys.front());
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        const K &a = keys[i - 1], &b = keys[i];
        float span = b.time - a.time;
        float u = span > 0 ? Ease((t - a.time) / span, smooth) : 1;
        return get(a) + (get(b) - get(a)) * u;
    }
    return get(keys.back());
}

// The track that ends last sets the length; a clip without keys has length 0 and never counts as
// playing.
float LastKeyTime(const UIAnimation& a) {
    float end = 0;
    if (!a.scale.empty()) end = std::max(end, a.scale.back().time);
    if (!a.alpha.empty()) end = std::max(end, a.alpha.back().time);
    if (!a.position.empty()) end = std::max(end, a.position.back().time);
    return end;
}
}  // namespace

const UIAnimation* UIAnimator::Current() const {
    return current >= 0 && current < static_cast<int>(animations.size())
               ? &animations[static_cast<size_t>(current)]
               : nullptr;
}

// The reference points into the vector, so a later Add can invalidate it: fill in one animation
// before adding the next.
UIAnimation& UIAnimator::Add(std::string trigger) {
    animations.emplace_back();
    animations.back().trigger = std::move(trigger);
    return animations.back();
}

bool UIAnimator::Playing() const {
    const UIAnimation* a = Current();
    return a && elapsed < LastKeyTime(*a);
}

void UIAnimator::Awake() {
    if (const auto* rect = gameObject().GetComponent<RectTransform>()) restPosition = rect->anchoredPosition;
    restScale = transform().localScale;
}

void UIAnimator::OnEnable() {
    // A clip triggered while hidden survives this one showing; Rest would otherwise wipe it.
    if (startedWhileHidden) {
        startedWhileHidden = false;
        return;
    }
    Rest();
    if (!onEnableTrigger.empty()) SetTrigger(onEnableTrigger);
}

void UIAnimator::Rest() {
    current = -1;
    elapsed = 0;
    if (auto* rect = gameObject().GetComponent<RectTransform>()) rect->anchoredPosition = restPosition;
    transform().localScale = restScale;
    if (auto* group = gameObject().GetComponent<CanvasGroup>()) group->alpha = 1;
}

void UIAnimator::SetTrigger(std::string_view trigger) {
    for (size_t i = 0; i < animations.size(); ++i) {
        // With duplicate triggers the first one added wins.
        if (animations[i].trigger != trigger) continue;
        current = static_cast<int>(i);
        elapsed = 0;
        startedWhileHidden = !IsActiveAndEnabled();
        Apply();
        return;
    }
    Log::Warning("The animator on \"" + gameObject().name + "\" has no animation for the trigger \"" +
                 std::string(trigger) + "\"");
}

void UIAnimator::Update() {
    const UIAnimation* a = Current();
    if (!a || elapsed >= LastKeyTime(*a)) return;
    elapsed += Time::DeltaTime();
    // Applied before the end check, so the last keys' values are written even when the step
    // overshoots them.
    Apply();
    if (elapsed >= LastKeyTime(*a) && a->deactivateAtEnd) gameObject().SetActive(false);
}

void UIAnimator::Apply() {
    const UIAnimation* a = Current();
    if (!a) return;
    if (!a->scale.empty()) {
        float s = Sample<UIKey, float>(a->scale, elapsed, a->smooth, [](const UIKey& k) { return k.value; });
        // Multiplied from the rest scale, not the present one, so repeated frames do not compound.
        transform().localScale = {restScale.x * s, restScale.y * s, restScale.z};
    }
    if (!a->alpha.empty()) {
        auto* group = gameObject().GetComponent<CanvasGroup>();
        if (!group) group = &gameObject().AddComponent<CanvasGroup>();
        group->alpha =
            Sample<UIKey, float>(a->alpha, elapsed, a->smooth, [](const UIKey& k) { return k.value; });
    }
    if (!a->position.empty()) {
        if (auto* rect = gameObject().GetComponent<RectTransform>())
            rect->anchoredPosition =
                restPosition + Sample<UIPositionKey, Vec2>(a->position, elapsed, a->smooth,
                                                           [](const UIPositionKey& k) { return k.offset; });
    }
}

}  // namespace platform
