// The ranked list as the game reads it from the server: outside data, shown as far as it is sound.
#include <gtest/gtest.h>

#include <string>

#include "online/score.h"

TEST(ScoreListRead, NotAListGivesNone) {
    // The last text is well formed, but 1e999 is beyond a double. That spoils the whole text, not
    // just its entry.
    for (const char* text : {"", "   ", "not json", "[]", "{}", R"({"scores":{}})", R"({"scores":null})",
                             R"({"scores":[)", R"({"scores":[{"id":"a","name":"A","value":1e999}]})"}) {
        EXPECT_FALSE(ReadScoreList(text)) << text;
    }
    ASSERT_TRUE(ReadScoreList(R"({"scores":[]})"));
    EXPECT_TRUE(ReadScoreList(R"({"scores":[]})")->scores.empty());
}

TEST(ScoreListRead, UnsoundEntriesAreLeftOutAndTheRestKeepTheirOrder) {
    // Eight of the ten entries are dropped. A key may be missing or of the wrong type, and the
    // entry may not be an object. A value may also be a number and still lie out of range, as
    // -1e300 and 1e19 do.
    auto list = ReadScoreList(R"({"scores":[
        {"id":"a","name":"Ann","value":300},
        {"id":"b","name":"Bo"},
        {"id":"c","name":7,"value":200},
        {"id":1,"name":"Di","value":150},
        "Eve",
        null,
        {"id":"f","name":"Fay","value":"100"},
        {"id":"g","name":"Gus","value":-1e300},
        {"id":"h","name":"Hal","value":1e19},
        {"id":"i","name":"Ida","value":50,"extra":[1,2]}
    ]})");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->scores.size(), 2u);
    EXPECT_EQ(list->scores[0].name, "Ann");
    EXPECT_EQ(list->scores[1].name, "Ida");
    EXPECT_EQ(list->scores[1].value, 50);
}

TEST(ScoreListRead, NamesAreMadeFitToShow) {
    struct Case {
        const char* json;  // the name as the server writes it
        std::string shown;
    };
    // Up to 20 characters are kept. A longer name keeps 17 and gets three dots, so 21 characters
    // become 20. Each control character turns into one blank, and a blank at the end stays.
    const Case cases[] = {
        {R"("Ann")", "Ann"},
        {R"("line\nbreak\ttab\u0000nul\u007f")", "line break tab nul "},
        {R"("c1\u0085here")", "c1 here"},
        {R"("<size=80>Big</size>")", "<size=80>Big</size>"},  // markup is the row's to ignore
        {R"("exactly-twenty-chars")", "exactly-twenty-chars"},
        {R"("twenty-one characters")", "twenty-one charac..."},
        {R"("ZoëZoëZoëZoëZoëZoëZoë")", "ZoëZoëZoëZoëZoëZo..."},  // cut by characters, not bytes
    };
    for (const Case& c : cases) {
        auto list =
            ReadScoreList(std::string(R"({"scores":[{"id":"a","name":)") + c.json + R"(,"value":1}]})");
        ASSERT_TRUE(list) << c.json;
        ASSERT_EQ(list->scores.size(), 1u);
        EXPECT_EQ(list->scores[0].name, c.shown) << c.json;
    }
}

TEST(ScoreListRead, AHugeListIsCut) {
    std::string text = R"({"scores":[)";
    // Each entry here ends in a comma, so one more follows to close the list: 501 entries over the
    // limit in all.
    for (size_t i = 0; i < kMaxShownScores + 500; ++i) text += R"({"id":"a","name":"A","value":1},)";
    text += R"({"id":"z","name":"Z","value":1}]})";
    auto list = ReadScoreList(text);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->scores.size(), kMaxShownScores);
}
