// The hall of fame's wire format: what the game sends and reads, byte for byte where it matters.
#include <gtest/gtest.h>

#include <limits>

#include "online/score.h"

// The text is compared whole, so key order, spacing and number style are all fixed. Whole values
// get a fraction, as in 1.0, quotes and line breaks are escaped, and NaN, which JSON has no form
// for, is written as 0.0.
TEST(ScoreJson, WritesCompactTextWithKeysInFieldOrder) {
    EXPECT_EQ(ToJson(Score{"0f8fad5b-d9cb-469f-a165-70867728950e", "Ann", 1234.5}),
              R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Ann","value":1234.5})");
    EXPECT_EQ(ToJson(ScoresContainer{}), R"({"scores":[]})");
    EXPECT_EQ(ToJson(ScoresContainer{{{"a", "x\"y", 1}, {"b", "\n", 2}}}),
              R"({"scores":[{"id":"a","name":"x\"y","value":1.0},{"id":"b","name":"\n","value":2.0}]})");
    // ASCII only, and no text JSON cannot read.
    EXPECT_EQ(ToJson(Score{"a", "Zoë", std::numeric_limits<double>::quiet_NaN()}),
              R"({"id":"a","name":"Zo\u00eb","value":0.0})");
}

TEST(ScoreJson, ReadsBackWhatItWrites) {
    const ScoresContainer list{{{"id-1", "Zoë 🚀", 9007199254740992.0}, {"id-2", "", 0.25}}};
    auto read = ScoresContainerFromJson(ToJson(list));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->scores.size(), 2u);
    EXPECT_EQ(read->scores[0].name, "Zoë 🚀");
    EXPECT_EQ(read->scores[0].value, 9007199254740992.0);
    EXPECT_EQ(read->scores[1].id, "id-2");
    EXPECT_EQ(read->scores[1].value, 0.25);
}

TEST(ScoreJson, ReadsAnyJsonNumberAndIgnoresUnknownKeys) {
    auto whole = ScoreFromJson(R"({"id":"a","name":"b","value":42,"extra":[1]})");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->value, 42.0);
    // Keys may come in any order, and blanks around the object are allowed.
    auto exponent = ScoreFromJson(R"( {"value":1.5e3,"name":"b","id":"a"} )");
    ASSERT_TRUE(exponent);
    EXPECT_EQ(exponent->value, 1500.0);
    auto empty = ScoresContainerFromJson(R"({"scores":[]})");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->scores.empty());
}

TEST(ScoreJson, RefusesWhatIsNotARecord) {
    // These texts fail for different reasons: a missing key, a wrong type, text after the object,
    // or a byte that is not UTF-8.
    for (const char* text :
         {"", "null", "[]", "{", R"({"id":"a","name":"b"})", R"({"id":1,"name":"b","value":1})",
          R"({"id":"a","name":null,"value":1})", R"({"id":"a","name":"b","value":"1"})",
          R"({"id":"a","name":"b","value":1} trailing)", "{\"id\":\"a\",\"name\":\"\xff\",\"value\":1}"})
        EXPECT_FALSE(ScoreFromJson(text)) << text;
    // One bad entry refuses the whole container here, whereas ReadScoreList leaves out the entry
    // and keeps the rest.
    for (const char* text :
         {"{}", R"({"scores":{}})", R"({"scores":[1]})", R"({"scores":[{"id":"a"}]})", "<html>"})
        EXPECT_FALSE(ScoresContainerFromJson(text)) << text;
}
