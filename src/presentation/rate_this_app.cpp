/*
 * Fills in the panel's title and, on a press, records the result before leaving for the store
 * page.
 */
#include "presentation/rate_this_app.h"

#include "persistence/data_manager.h"
#include "platform/ui.h"
#include "platform/url_opener.h"
#include "settings.h"

void RateThisApp::Start() {
    if (!RequireLink(canvas, "canvas") || !RequireLink(title, "title")) return;
    title->text = "Rate " + settings::ProductName();
}

void RateThisApp::OnRatePressed() {
    if (Stopped()) return;
    TALMO::Data& data = TALMO::DataManager::StoredData();
    data.rateItNever = true;
    data.unlockedShips[2] = true;
    // Saving comes before the link is opened, so the unlock does not depend on the player
    // returning to the game.
    TALMO::DataManager::Instance()->Save();
    canvas->SetActive(false);
    platform::OpenURL(StoreLink(androidID));  // a refusal is logged by the opener's service
}
