// What the server takes as an entry, how it reads a posted form, and how it ranks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "form.h"
#include "pages.h"
#include "score_rules.h"

using namespace scores;

// Calls the rule, ranking, form and page functions directly on values, with no store or server
// running. The first tests fix what one entry may hold, and the leaderboard test then offers
// entries one after another, so each expected verdict depends on the offers before it. The form
// tests build up from percent-decoding, through finding one field, to a whole post that yields
// either an entry or an error text. The last test checks that a name which passed as plain text
// cannot become markup on the page.
TEST(ScoreRules, GuidText) {
    // The accepted shape is 36 characters: hex digits of either case in groups of 8-4-4-4-12,
    // joined by hyphens. The refused rows mostly break it in one way each, such as 35 or 37
    // characters, a "g" or an underscore.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
        {"0f8fad5bd9cb469fa16570867728950e", false},
        {"{0f8fad5b-d9cb-469f-a165-70867728950e}", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950", false},
        {"0f8fad5b-d9cb-469f-a165-70867728950e0", false},
        {"0f8fad5g-d9cb-469f-a165-70867728950e", false},
        {"0f8fad5b_d9cb-469f-a165-70867728950e", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsGuidText(c.text), c.valid) << c.text;
}

TEST(ScoreRules, Names) {
    // A name has 1 to 16 characters, counted as code points and not as bytes, so a full row of
    // four-byte emoji passes and one more emoji fails.
    const struct {
        // A std::string because one row has a NUL inside it. As a C string that row would end
        // early and be tested as the valid name "nul".
        std::string text;
        bool valid;
    } cases[] = {
        {"A", true},
        {"Sixteen chars ok", true},
        {"Seventeen chars!!", false},
        {"", false},
        {"ÄÖÜäöüßéèêëîïôœù", true},  // 16 characters in 32 bytes
        {"日本語の名前", true},
        {"🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀", true},
        {"🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀🚀", false},
        {"tab\there", false},
        {"new\nline", false},
        {std::string("nul\0x", 5), false},
        {"del\x7f", false},
        {"c1\xc2\x85", false},        // U+0085, a C1 control
        {"bad\xff", false},           // not UTF-8
        {"\xc0\xaf", false},          // overlong "/"
        {"\xed\xa0\x80", false},      // a surrogate
        {"cut\xe6\x97", false},       // a character cut short
        {"\xf4\x90\x80\x80", false},  // past U+10FFFF
        {"<script>", true},           // harmless as text; escaped where shown
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidName(c.text), c.valid) << c.text;
}

TEST(ScoreRules, Values) {
    // The top of the range is 2^53, up to which a double holds every whole number exactly. The
    // next double above it is 2 higher, which is the first refused row.
    const struct {
        double value;
        bool valid;
    } cases[] = {
        {0, true},
        {-0.0, true},
        {1.5, true},
        {9007199254740992.0, true},
        {9007199254740994.0, false},
        {-1, false},
        {-1e-300, false},
        {1e300, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    for (const auto& c : cases) {
        // The id and name are valid, so the value alone decides the verdict.
        Score s{"0f8fad5b-d9cb-469f-a165-70867728950e", "Ann", c.value};
        // CheckScore returns the reason for a refusal, so an empty text means accepted.
        EXPECT_EQ(CheckScore(s).empty(), c.valid) << c.value;
        if (c.valid) {
            // Matters for the -0.0 row: it equals 0 and so passes the range, but CheckScore must
            // also change it in s to plain zero, or the sign would live on.
            EXPECT_FALSE(std::signbit(s.value));
        }
    }
}

TEST(ScoreRules, LeaderboardKeepsTheBestPerIdBestFirstAndEarlierTiesFirst) {
    auto Ranked = [](const char* id, const char* name, double value, uint64_t seq) {
        return RankedScore{{id, name, value}, seq, {}};
    };
    // Three places, so the fourth id has to displace somebody. After the first three offers the
    // order is b 20, a 10, c 10.
    Leaderboard board(3);
    EXPECT_TRUE(board.Offer(Ranked("a", "A", 10, 1)));
    EXPECT_TRUE(board.Offer(Ranked("b", "B", 20, 2)));
    EXPECT_TRUE(board.Offer(Ranked("c", "C", 10, 3)));    // ties a: after it
    EXPECT_FALSE(board.Offer(Ranked("a", "A2", 10, 4)));  // not better: the old name stays
    EXPECT_FALSE(board.Offer(Ranked("d", "D", 10, 5)));   // ties the last place, arrived later: out
    EXPECT_TRUE(board.Offer(Ranked("d", "D", 11, 6)));    // pushes c out
    // A better value moves the id's existing entry instead of adding a second one, so b and d keep
    // their places and nobody drops out.
    EXPECT_TRUE(board.Offer(Ranked("a", "A3", 30, 7)));   // a rises to the top with its new name
    std::vector<std::string> order;
    for (const auto& e : board.Entries()) order.push_back(e.score.id + ":" + e.score.name);
    EXPECT_EQ(order, (std::vector<std::string>{"a:A3", "b:B", "d:D"}));

    // The text joined from the entries' own texts is the wire format's.
    EXPECT_EQ(board.ToJson(), ToJson(board.ToContainer()));

    // Reset replaces the whole board and takes its entries in any order. Four compete for three
    // places: z and y tie at 5 and z goes first with seq 7 against 8, while w has the lowest seq
    // but falls out on its value of 0.
    board.Reset(
        {Ranked("x", "X", 1, 9), Ranked("y", "Y", 5, 8), Ranked("z", "Z", 5, 7), Ranked("w", "W", 0, 1)});
    order.clear();
    for (const auto& e : board.Entries()) order.push_back(e.score.id);
    EXPECT_EQ(order, (std::vector<std::string>{"z", "y", "x"}));
    EXPECT_EQ(board.ToJson(), ToJson(board.ToContainer()));
    // An empty board still writes the array, so a reader finds "scores" in every case.
    EXPECT_EQ(Leaderboard().ToJson(), R"({"scores":[]})");
}

TEST(PostedForm, UrlDecoding) {
    // Decoding is a single pass: the plus that comes out of %2B stays a plus and is not turned
    // into a space.
    EXPECT_EQ(UrlDecode("a+b%20c%2B%25"), "a b c+%");
    EXPECT_EQ(UrlDecode("%e6%97%a5"), "日");
    // One escape that is cut short or not hex fails the whole text; nothing is passed through as
    // it stands.
    for (const char* bad : {"%", "%4", "%zz", "abc%2"}) EXPECT_FALSE(UrlDecode(bad)) << bad;
}

TEST(PostedForm, TheOneDataField) {
    EXPECT_EQ(FormField("data=%7B%7D", "data"), "{}");
    // Other fields, an empty pair and a pair without "=" do not disturb the search.
    EXPECT_EQ(FormField("other=1&data=x&&last", "data"), "x");
    // A field that is present but empty gives an empty string, which differs from the no-value
    // result for a missing field.
    EXPECT_EQ(FormField("data=", "data"), "");
    // A field given twice is refused, so there is no question of which one counts. Names are
    // compared with case.
    for (const char* bad : {"", "datum=1", "data=1&data=2", "data=%zz", "DATA=1"})
        EXPECT_FALSE(FormField(bad, "data")) << bad;
    EXPECT_TRUE(IsFormContentType("application/x-www-form-urlencoded"));
    EXPECT_TRUE(IsFormContentType("Application/X-WWW-Form-Urlencoded; charset=UTF-8"));
    EXPECT_FALSE(IsFormContentType("application/json"));
    EXPECT_FALSE(IsFormContentType(""));
}

TEST(PostedForm, DecodesACheckedEntryOrSaysWhy) {
    const std::string form = "application/x-www-form-urlencoded";
    // The body decodes to a JSON object with the id, the name "Ann" and the value 7.
    auto ok = DecodeScorePost(form,
                              "data=%7B%22id%22%3A%220f8fad5b-d9cb-469f-a165-70867728950e%22%2C%22name%22%3A%"
                              "22Ann%22%2C%22value%22%3A7%7D");
    ASSERT_TRUE(ok.score) << ok.error;
    EXPECT_EQ(ok.score->name, "Ann");
    EXPECT_EQ(ok.score->value, 7);
    EXPECT_FALSE(DecodeScorePost("application/json", R"({"id":"x"})").score);
    // Decodes without trouble to "not json" and fails only at the parsing step.
    EXPECT_FALSE(DecodeScorePost(form, "data=not+json").score);
    // Well-formed JSON with all three fields, refused because "x" is not a GUID: parsing alone is
    // not enough.
    EXPECT_FALSE(
        DecodeScorePost(form, "data=%7B%22id%22%3A%22x%22%2C%22name%22%3A%22A%22%2C%22value%22%3A1%7D")
            .score);
}

TEST(HallOfFamePage, EscapesNamesAndGroupsNumbers) {
    EXPECT_EQ(EscapeHtml(R"(<b>&"'x)"), "&lt;b&gt;&amp;&quot;&#39;x");
    // The fraction is cut off, not rounded, and the groups are joined by U+202F, a narrow space at
    // which a line does not break.
    EXPECT_EQ(GroupedNumber(1234567.9), "1\u202f234\u202f567");
    EXPECT_EQ(GroupedNumber(999), "999");
    const std::string page = RenderHallOfFame({{{"a", "<img src=x onerror=alert(1)>", 5}}}, "Blockfall");
    // This check and the next belong together: the raw tag would also be absent if the name had
    // been dropped altogether.
    EXPECT_EQ(page.find("<img"), std::string::npos);
    EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
    EXPECT_NE(page.find("name=\"viewport\""), std::string::npos);
    EXPECT_NE(RenderHallOfFame({}, "Blockfall").find("No scores yet"), std::string::npos);
}
