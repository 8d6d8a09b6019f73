/*
 * Shows a failed save to the player: Awake subscribes to the store, Show fills and opens the
 * panel, and Update counts the time down and closes it.
 */
#include "scene/save_notice.h"

#include "persistence/data_manager.h"
#include "platform/time.h"

void SaveNotice::Awake() {
    if (auto* store = TALMO::DataManager::Instance())
        store->onSaveFailed.Subscribe(*this, [this](const std::string& reason) { Show(reason); });
}

void SaveNotice::Show(const std::string& reason) {
    // Without a panel nothing is counted, so a later failure can still be shown.
    if (shown > 0 || !panel) return;
    ++shown;
    remaining = seconds;
    if (detail) {
        detail->text = reason.empty() ? "" : reason + ".";
        if (!detail->text.empty() && detail->text[0] >= 'a' && detail->text[0] <= 'z')
            detail->text[0] = static_cast<char>(detail->text[0] - 'a' + 'A');
        // Long reasons (a deep save folder) get smaller rather than spilling off the view.
        float width = detail->PreferredSize().x;
        // A text 1175 units wide at size 30 is scaled by 0.8 to size 24.
        if (width > maxWidth) detail->fontSize *= maxWidth / width;
    }
    panel->SetActive(true);
}

void SaveNotice::Update() {
    if (remaining <= 0) return;
    remaining -= platform::Time::DeltaTime();
    if (remaining <= 0 && panel) panel->SetActive(false);
}
