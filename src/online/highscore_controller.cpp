/*
 * Takes the player from a new best to the next screen. Submitting posts the stored high score
 * under the cleaned name and moves on to the hall of fame, skipping moves on to the end-of-game
 * screen, and both wait for the outro first. The first accepted press sets a flag that is not
 * cleared again, so only one of the two paths runs. The answer to the post goes to the score asset
 * and does not hold up the change of screen.
 */
#include "online/highscore_controller.h"

#include <string_view>
#include <utility>

#include "blocks/big_number.h"
#include "online/hall_of_fame_controller.h"
#include "online/json_requester.h"
#include "online/score_asset.h"
#include "persistence/data_manager.h"
#include "platform/ui_widgets.h"
#include "progression/end_game_controller.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The first limit characters (code points) of UTF-8 text; 0: all of it.
std::string_view FirstCharacters(std::string_view text, int limit) {
    if (limit <= 0) return text;
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. With a limit of 2,
        // "aéb" (4 bytes) is cut at index 3, where the third character starts, so "é" stays whole.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
        if (seen++ == limit) return text.substr(0, i);
    }
    return text;
}
}  // namespace

void HighscoreController::Awake() {
    if (!RequireLink(endGame, "endGame") || !RequireLink(hallOfFame, "hallOfFame") ||
        !RequireLink(nameField, "nameField") || !RequireLink(scoreAsset, "scoreAsset") ||
        !RequireLink(animator, "animator"))
        return;
    if (!RequireLink(hallOfFame->GetComponent<HallOfFameController>(), "hallOfFame's HallOfFameController"))
        return;
    // Enter in the field submits, like the button.
    nameField->onSubmit.Subscribe(*this, [this](const std::string&) { OnSubmitButton(); });
}

void HighscoreController::OnEnable() {
    if (hint) hint->text.clear();
    if (bestScore) bestScore->text = BigNumber(TALMO::DataManager::StoredData().HighScore).ToString();
}

void HighscoreController::Show() {
    if (!Stopped()) gameObject().SetActive(true);
}

std::string HighscoreController::NameToPost() const {
    std::string_view name = nameField ? std::string_view(nameField->Text()) : std::string_view();
    while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    // Cutting comes after trimming, so leading blanks do not use up the limit.
    return std::string(FirstCharacters(name, nameField ? nameField->characterLimit : 0));
}

void HighscoreController::OnSubmitButton() {
    if (Stopped() || done) return;
    std::string name = NameToPost();
    if (name.empty()) {
        if (hint) hint->text = kBlankNameHint;
        return;
    }
    // Set only after the blank check, so a player who was shown the hint can still submit or skip.
    done = true;
    animator->SetTrigger("outro");
    const TALMO::Data& data = TALMO::DataManager::StoredData();
    Score entry;
    entry.id = data.userId;
    entry.name = std::move(name);
    entry.value = data.HighScore;
    // Post returns false when there is no requester; no answer would then come to end the waiting
    // state, so the asset is left as it was. Offline, the answer comes a frame later at the
    // earliest, after the mark.
    if (JSONRequester::Post(entry,
                            [this](std::optional<ScoresContainer> list) { OnDataReceived(std::move(list)); }))
        scoreAsset->MarkWaiting();
    StartRoutine(ShowHallOfFame());
}

void HighscoreController::OnSkipButton() {
    if (Stopped() || done) return;
    done = true;
    StartRoutine(ShowEndGame());
}

void HighscoreController::OnDataReceived(std::optional<ScoresContainer> list) {
    if (!Stopped()) scoreAsset->SetContainer(std::move(list));
}

platform::Routine HighscoreController::ShowHallOfFame() {
    co_await platform::WaitSeconds{kOutroSeconds};
    // The follow-up screen is stored before the panel opens, so closing it at once still leads on.
    // Awake has checked that the component exists.
    hallOfFame->GetComponent<HallOfFameController>()->ShowEndGameOnClose(endGame);
    hallOfFame->SetActive(true);
    // The panel has handed over: it leaves the screen so it never lies over the next one.
    gameObject().SetActive(false);
}

platform::Routine HighscoreController::ShowEndGame() {
    co_await platform::WaitSeconds{kOutroSeconds};
    endGame->Show();
    gameObject().SetActive(false);
}
