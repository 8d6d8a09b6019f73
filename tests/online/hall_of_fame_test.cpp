// The new-best name entry and the hall of fame in the authored scene, with a scripted HTTP client:
// what is posted, what the rows show, and where each button leads.
#include <string>
#include <vector>

#include "online/hall_of_fame_controller.h"
#include "online/highscore_controller.h"
#include "online/json_requester.h"
#include "online/score_asset.h"
#include "online/scroll_cell_controller.h"
#include "platform/headless/scripted_http.h"
#include "platform/ui_widgets.h"
#include "presentation/main_menu_controller.h"
#include "progression/end_game_controller.h"
#include "scene/main_menu.h"
#include "scene/online_screens.h"
#include "ship/ship_controller.h"
#include "support/game_fixture.h"

using namespace platform;

namespace {

// Build stores this as the player's own id, and the scripted answers reuse it, so rows carrying it
// are the ones expected to be highlighted.
constexpr const char* kMe = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Runs the game scene against a scripted HTTP client, so a test decides when and how each request
// is answered. Build has to come first: until then ship, highscore and hallOfFame are null. Input
// and answers take effect through Step, so the tests step before they look at the screens.
class HallOfFameTest : public GameTest {
  protected:
    // Builds the game; with the menu, its ship chooser picks the ship, else the test brings its own.
    void Build(const std::string& url = "http://scores.test/score.php", bool menu = false) {
        GameLayout layout = TestLayout();
        layout.scoreAsset = &asset;
        layout.menu = menu;
        // The url is set while the scene is being built, before the first step. With the menu the
        // callback returns early and ship stays null, which is why the selection below is
        // conditional.
        LoadGame(layout, [this, url, menu](Scene& s) {
            game.online.requester->url = url;
            if (menu) return;
            ship = &s.CreateObject("ship");
            ship->AddComponent<ShipController>();
        });
        if (ship) gm->SetSelectedShip(*ship);
        Step();
        TALMO::Data& data = TALMO::DataManager::StoredData();
        data.userId = kMe;
        data.FirstRun = false;
        // The best that NewBest has to beat: 2500 points open the name entry because they exceed
        // 100.
        data.HighScore = 100;
        highscore = game.online.highscore;
        hallOfFame = game.online.hallOfFame;
    }
    // Ends a game with a new best of points.
    void NewBest(double points) {
        // The order matters: points are added to a running game, and the explosion ends it. The
        // last step gives the game a frame to react before the test looks at the screens.
        gm->StartGame();
        gm->AddScore(points);
        gm->ShipExploded();
        Step();
    }
    // The object named name at or below root, or null.
    static GameObject* Find(GameObject& root, const std::string& name) {
        // Searches depth first, parents before children, so when a name occurs twice the first one
        // in that order wins. It does not look at whether an object is active.
        if (root.name == name) return &root;
        for (Transform* child : root.transform.Children())
            if (GameObject* found = Find(child->gameObject(), name)) return found;
        return nullptr;
    }
    // Presses and releases at the button's centre, with a frame for each, so the tap goes through
    // the real input path instead of calling the handler. A missing button fails the test but
    // returns only from this helper; the calling test carries on.
    void Tap(const char* button, GameObject& panel) {
        GameObject* found = Find(panel, button);
        ASSERT_NE(found, nullptr) << button;
        Vec2 at = found->GetComponent<RectTransform>()->CanvasRect().Center();
        Input::SetPrimary(true, at);
        Step();
        Input::SetPrimary(false, at);
        Step();
    }
    // The rows of the list as shown, in index order: index -> row.
    std::vector<ScrollCellController*> Rows() {
        std::vector<ScrollCellController*> rows;
        auto* list = hallOfFame->list;
        for (size_t k = 0; k < list->Rows().size(); ++k) {
            // A negative index marks a row object that shows no entry at the moment.
            int index = list->RowIndex(k);
            if (index < 0) continue;
            // Row objects may come in any order, so the vector grows to fit the index. If index 3
            // came first, there would be four slots, with 0 to 2 null until their rows turn up.
            // Indexes that no row object shows stay null, but the last slot is filled because only
            // a found row makes the vector grow.
            if (rows.size() <= static_cast<size_t>(index)) rows.resize(static_cast<size_t>(index) + 1);
            rows[static_cast<size_t>(index)] = list->Rows()[k]->GetComponent<ScrollCellController>();
        }
        return rows;
    }

    ScriptedHttpClient http;
    ScoreAsset asset;
    GameObject* ship = nullptr;
    HighscoreController* highscore = nullptr;
    HallOfFameController* hallOfFame = nullptr;
};

}  // namespace

TEST_F(HallOfFameTest, ANewBestIsPostedUnderTheTrimmedNameAndTheRankedListShows) {
    Build();
    NewBest(2500);
    // A new best puts the name entry in front of the end-of-game screen, which has to wait.
    ASSERT_TRUE(highscore->Shown());
    EXPECT_FALSE(game.hub.endGame->Shown());
    highscore->nameField->SetText("  Ann Lee  ");
    Tap("Submit", highscore->gameObject());

    // The request is out right after the tap, and no answer has been scripted yet, so what follows
    // shows the game while it waits.
    ASSERT_EQ(http.sent.size(), 1u);
    const HttpRequest& post = http.sent[0].request;
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.body,
              "data=" + UrlEncode(std::string(R"({"id":")") + kMe + R"(","name":"Ann Lee","value":2500.0})"));
    // The panel opens half a second after the press, before the answer, with what the asset holds.
    Step(20);
    // The frames so far fall short of the half second; the fifteen that follow carry it past.
    EXPECT_FALSE(hallOfFame->gameObject().ActiveSelf());
    Step(15);
    ASSERT_TRUE(hallOfFame->gameObject().ActiveSelf());
    EXPECT_FALSE(highscore->Shown());
    EXPECT_EQ(hallOfFame->status->text, HallOfFameController::kWaitingText);

    // Two of the four entries carry the player's id, and one name contains markup. That lets a
    // single answer cover the medals, the highlight, plain text and the placeholders.
    http.Reply(0, 200,
               std::string(R"({"scores":[{"id":")") + kMe + R"(","name":"Ann Lee","value":2500},)" +
                   R"({"id":"x","name":"<size=80>Big","value":1500},)" + R"({"id":")" + kMe +
                   R"(","name":"Ann again","value":900},)" + R"({"id":"y","name":"Dee","value":12}]})");
    Step();
    EXPECT_EQ(hallOfFame->status->text, "");
    auto rows = Rows();
    // Four entries came back, yet at least six rows are wanted: the list is filled up with
    // placeholders.
    ASSERT_GE(rows.size(), 6u);
    struct Expect {
        std::string name, score;
        Color color;
        bool mine;
    };
    const Color white{1, 1, 1, 1};
    // Scores from a thousand up are shortened, so 2500 reads 2.50K while 900 stays as it is.
    const Expect expected[] = {
        {"1. Ann Lee", "2.50K", asset.goldColor, true},
        {"2. <size=80>Big", "1.50K", asset.silverColor, false},  // markup in a name is only text
        {"3. Ann again", "900", asset.bronzeColor, true},        // every entry of the player's
        {"4. Dee", "12", white, false},
        {"5. N/A", "", white, false},  // placeholders past the end
        {"6. N/A", "", white, false},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const Expect& e = expected[i];
        EXPECT_EQ(rows[i]->playerName->text, e.name);
        EXPECT_FALSE(rows[i]->playerName->richText);
        EXPECT_EQ(rows[i]->score->text, e.score);
        EXPECT_EQ(rows[i]->playerName->color, e.color);
        EXPECT_EQ(rows[i]->score->color, e.color);
        // The underline takes the medal colour on the first three rows only. From the fourth on it
        // has its own default colour, although the texts there are white.
        EXPECT_EQ(rows[i]->underline->color, i < 3 ? e.color : asset.defaultUnderlineColor);
        EXPECT_EQ(rows[i]->myScoreHighlight->ActiveSelf(), e.mine);
    }

    // Closing leads to the end-of-game screen, once.
    Tap("Close", hallOfFame->gameObject());
    EXPECT_FALSE(hallOfFame->gameObject().ActiveSelf());
    EXPECT_TRUE(game.hub.endGame->Shown());
    // The link to the end screen is gone after one closing, so a later closing cannot open that
    // screen again.
    EXPECT_EQ(hallOfFame->EndGameOnClose(), nullptr);
}

TEST_F(HallOfFameTest, ABlankNameIsNotPostedAndSkipGoesToTheEndScreen) {
    Build();
    NewBest(2500);
    // Only blanks are left to trim, so the name counts as empty. The entry stays open with a hint,
    // and the player can still type a name or skip.
    highscore->nameField->SetText("   ");
    Tap("Submit", highscore->gameObject());
    EXPECT_TRUE(http.sent.empty());
    EXPECT_TRUE(highscore->Shown());
    EXPECT_EQ(highscore->hint->text, HighscoreController::kBlankNameHint);

    Tap("Skip", highscore->gameObject());
    Tap("Submit", highscore->gameObject());  // too late: skipped
    // Forty frames outlast the half-second delay, so a post or a panel set off by the late tap
    // would have shown by now.
    Step(40);
    EXPECT_TRUE(http.sent.empty());
    EXPECT_TRUE(game.hub.endGame->Shown());
    EXPECT_FALSE(highscore->Shown());
    EXPECT_FALSE(hallOfFame->gameObject().ActiveSelf());
}

TEST_F(HallOfFameTest, EscapeFirstLeavesTheNameFieldThenSkips) {
    Build();
    NewBest(2500);
    ASSERT_TRUE(highscore->nameField->Focused());  // the entry opens with the keyboard
    // Press and release both go in before the single step, so each call is one short key press.
    auto escape = [this] {
        Input::PressKey(Key::Escape);
        Input::ReleaseKey(Key::Escape);
        Step();
    };
    // The first press only takes the focus from the field; the entry is not done until the second,
    // which acts as Skip.
    escape();
    EXPECT_FALSE(highscore->nameField->Focused());
    EXPECT_FALSE(highscore->Done());
    escape();
    EXPECT_TRUE(highscore->Done());
    Step(40);
    EXPECT_TRUE(http.sent.empty());
    EXPECT_TRUE(game.hub.endGame->Shown());
    // Neither press was passed on as a wish to leave the scene.
    EXPECT_FALSE(scene.LeaveRequested());
}

TEST_F(HallOfFameTest, TheNameIsKeptToTheFieldsLimitAndSubmittedOnce) {
    Build();
    NewBest(2500);
    highscore->nameField->SetText("Zoë-the-very-long-name");
    // The limit counts characters, not bytes: the ë is one of the 16, though it takes two bytes in
    // UTF-8.
    EXPECT_EQ(highscore->NameToPost(), "Zoë-the-very-lon");  // 16 characters
    highscore->OnSubmitButton();
    // No frame passes between the two calls, so the second has to be turned away at once, without
    // waiting for an answer or for the panel to open.
    highscore->OnSubmitButton();
    EXPECT_EQ(http.sent.size(), 1u);
}

TEST_F(HallOfFameTest, TheMenusPanelFetchesAFreshListAndClosesToNothingElse) {
    Build("http://scores.test/score.php", /*menu=*/true);
    Tap("Ranking", *game.menu.root);
    ASSERT_EQ(http.sent.size(), 1u);
    EXPECT_EQ(http.sent[0].request.method, "GET");
    EXPECT_TRUE(hallOfFame->gameObject().ActiveSelf());  // at once, before the answer
    EXPECT_EQ(hallOfFame->status->text, HallOfFameController::kWaitingText);
    // A failed request ends the waiting text and leaves the asset without a list, so the rows
    // below can only be placeholders.
    http.Fail(0, "Could not connect");
    Step();
    EXPECT_EQ(hallOfFame->status->text, HallOfFameController::kFailedText);
    EXPECT_FALSE(asset.Container());
    // Every row a placeholder, the first three too: no medal without an entry.
    auto rows = Rows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(hallOfFame->placeholderRows));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->playerName->text, std::to_string(i + 1) + ". N/A");
        EXPECT_EQ(rows[i]->score->text, "");
        EXPECT_EQ(rows[i]->playerName->color, (Color{1, 1, 1, 1}));
        EXPECT_EQ(rows[i]->underline->color, asset.defaultUnderlineColor);
        EXPECT_FALSE(rows[i]->myScoreHighlight->ActiveSelf());
    }
    Tap("Close", hallOfFame->gameObject());
    EXPECT_FALSE(hallOfFame->gameObject().ActiveSelf());
    // Opened from the menu, the panel has no end screen to lead to.
    EXPECT_FALSE(game.hub.endGame->Shown());
    EXPECT_TRUE(game.menu.root->ActiveSelf());

    // Opened again, it fetches again; a list that comes back fills the rows.
    Tap("Ranking", *game.menu.root);
    // The first request stays in the record, so the new one is number 1 and is answered under that
    // index.
    ASSERT_EQ(http.sent.size(), 2u);
    http.Reply(1, 200, R"({"scores":[{"id":"x","name":"Bo","value":42}]})");
    Step();
    EXPECT_EQ(hallOfFame->status->text, "");
    EXPECT_EQ(Rows()[0]->playerName->text, "1. Bo");
    EXPECT_EQ(Rows()[0]->playerName->color, asset.goldColor);
    // Escape closes it as the button does.
    Input::PressKey(Key::Escape);
    Input::ReleaseKey(Key::Escape);
    Step();
    EXPECT_FALSE(hallOfFame->gameObject().ActiveSelf());
    EXPECT_TRUE(game.menu.root->ActiveSelf());
    EXPECT_FALSE(scene.LeaveRequested());
}

TEST_F(HallOfFameTest, OfflineThePanelSaysSo) {
    // An empty url puts the game offline: opening the panel sends nothing and shows its own text
    // instead of the failure text.
    Build("", /*menu=*/true);
    game.menu.controller->OnRankingButton();
    Step();
    EXPECT_TRUE(http.sent.empty());
    EXPECT_EQ(hallOfFame->status->text, HallOfFameController::kOfflineText);
}

TEST_F(HallOfFameTest, AHugeListScrollsToItsLastEntry) {
    Build("http://scores.test/score.php", /*menu=*/true);
    game.menu.controller->OnRankingButton();
    // Values run down from 5000 to 1 and names up from P0 to P4999, so a name tells its place in
    // the list. The comma goes before every entry but the first.
    std::string body = R"({"scores":[)";
    for (int i = 0; i < 5000; ++i)
        body += (i ? "," : "") + std::string(R"({"id":"p)") + std::to_string(i) + R"(","name":"P)" +
                std::to_string(i) + R"(","value":)" + std::to_string(5000 - i) + "}";
    body += "]}";
    http.Reply(0, 200, body);
    Step();
    ASSERT_TRUE(asset.Container());
    EXPECT_EQ(asset.Container()->scores.size(), kMaxShownScores);
    // An offset far beyond the content has to end at the last row, not past it.
    hallOfFame->list->SetScrollOffset(1e9f);
    Step();
    auto rows = Rows();
    ASSERT_EQ(rows.size(), kMaxShownScores);
    // Ranks start at 1 and names at 0, so the thousandth row shows P999. Only the last slot is
    // read, because those of rows out of view may be null.
    EXPECT_EQ(rows.back()->playerName->text, "1000. P999");
}
