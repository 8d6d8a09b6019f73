/*
 * Turns records into JSON text and back through the field descriptions they supply, where one list
 * of keys and members serves both directions. The sample records mix strings, numbers, an enum,
 * fixed and growing arrays and a free-form value, and the round trip is judged on the exact text.
 * Further tests pin the reader's error messages and depth bound, the ordering and comparison of
 * values built by hand, and the replacement of numbers that JSON cannot express.
 */
#include "platform/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace json = platform::json;

namespace {

// Travels as its underlying number: Gold is written as 3, and -3 is refused because uint8_t cannot
// hold it.
enum class Medal : uint8_t { None = 0, Gold = 3 };

struct Entry {
    std::string id;
    std::string name;
    double value = 0;
    // The visitor gets a key with a reference to the member, and the order of these calls is the
    // order of keys in the text.
    template <typename Field>
    void JsonFields(Field& field) {
        field("id", id);
        field("name", name);
        field("value", value);
    }
};

struct Board {
    std::vector<Entry> scores;
    // A fixed array needs exactly three elements in the text. The first default is true so that a
    // skipped key can be told from a zeroed field.
    std::array<bool, 3> flags{true, false, false};
    std::vector<int32_t> counts;
    uint16_t level = 1;
    int64_t ticks = 0;
    Medal medal = Medal::None;
    json::Value extra;
    template <typename Field>
    void JsonFields(Field& field) {
        field("scores", scores);
        field("flags", flags);
        field("counts", counts);
        field("level", level);
        field("ticks", ticks);
        field("medal", medal);
        field("extra", extra);
    }
};

// A record described by a free function next to it.
struct Pair {
    float x = 0;
    bool on = false;
};
// Has to stay in Pair's own namespace: templates in json.h can find a function declared after them
// only through the types of its arguments.
template <typename Field>
void JsonFields(Field& field, Pair& p) {
    field("x", p.x);
    field("on", p.on);
}

// The values sit at the edges of their types, such as 65535 for uint16_t and the lowest int64_t,
// so that a detour through a narrower or floating type would change the text.
Board SampleBoard() {
    Board b;
    b.scores = {{"a1", "Ann \"the\" \xc3\xa9", 1.5}, {"b2", "Bo", 1e300}};
    b.flags = {false, true, true};
    b.counts = {-2, 0, 7};
    b.level = 65535;
    b.ticks = std::numeric_limits<int64_t>::min();
    b.medal = Medal::Gold;
    b.extra = json::Value::Object();
    // Set returns the stored value itself, so Push adds a null inside the tree and the result is
    // {"k":[null]}.
    b.extra.Set("k", json::Value::Array()).Push(json::Value());
    return b;
}

}  // namespace

TEST(JsonTest, RecordsWriteCompactlyInFieldOrderAndReadBack) {
    const Board b = SampleBoard();
    const std::string text = json::WriteRecord(b);
    EXPECT_EQ(text,
              R"({"scores":[{"id":"a1","name":"Ann \"the\" \u00e9","value":1.5},{"id":"b2","name":"Bo",)"
              R"("value":1e+300}],"flags":[false,true,true],"counts":[-2,0,7],"level":65535,)"
              R"("ticks":-9223372036854775808,"medal":3,"extra":{"k":[null]}})");
    Board back;
    back.scores = {{"old", "old", 9}};  // replaced as a whole
    std::string error;
    ASSERT_TRUE(json::ReadRecord(text, back, error)) << error;
    // Board has no comparison of its own, so writing it again and comparing texts checks its
    // fields together.
    EXPECT_EQ(json::WriteRecord(back), text);
    EXPECT_EQ(back.scores.size(), 2u);
    EXPECT_EQ(back.medal, Medal::Gold);

    EXPECT_EQ(json::WriteRecord(Pair{0.25f, true}), R"({"x":0.25,"on":true})");
    Pair p;
    // Keys may come in another order than the fields, and a whole number is accepted for a float.
    ASSERT_TRUE(json::ReadRecord(R"({"on":true,"x":2})", p, error)) << error;
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_TRUE(p.on);
}

TEST(JsonTest, MissingKeysKeepTheFieldAndUnknownKeysAreIgnored) {
    Board b;
    // Differs from the default of 1, so keeping the field can be told from resetting it.
    b.level = 9;
    std::string error;
    ASSERT_TRUE(json::ReadRecord(R"( {"later":{"deep":[1,{"x":null}]},"ticks":5} )", b, error)) << error;
    EXPECT_EQ(b.level, 9);
    EXPECT_EQ(b.ticks, 5);
    EXPECT_EQ(b.flags, (std::array<bool, 3>{true, false, false}));
}

TEST(JsonTest, ValuesThatDoNotFitRefuseTheRecordAndSayWhere) {
    // The error gives the path to the value. An array of the wrong length is named as a whole,
    // "flags", while a bad element adds its index, "flags[2]". Whole-number fields refuse 1.0 as
    // well as values one past the limit, such as 2147483648 for int32_t. Character positions count
    // from 1: in {"level":1} x the stray x is the 13th.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"level":70000})", R"(the value of "level" does not fit the field)"},
        {R"({"level":-1})", R"(the value of "level" does not fit the field)"},
        {R"({"level":1.0})", R"(the value of "level" does not fit the field)"},
        {R"({"ticks":9223372036854775808})", R"(the value of "ticks" does not fit the field)"},
        {R"({"counts":[1,2147483648]})", R"(the value of "counts[1]" does not fit the field)"},
        {R"({"flags":[true,false]})", R"(the value of "flags" does not fit the field)"},
        {R"({"flags":[true,false,1]})", R"(the value of "flags[2]" does not fit the field)"},
        {R"({"scores":[{"id":"x"},{"value":"high"}]})",
         R"(the value of "scores[1].value" does not fit the field)"},
        {R"({"scores":[{"id":5}]})", R"(the value of "scores[0].id" does not fit the field)"},
        {R"({"scores":{}})", R"(the value of "scores" does not fit the field)"},
        {R"({"medal":-3})", R"(the value of "medal" does not fit the field)"},
        {R"([1,2])", "the text is not a JSON object"},
        {R"("text")", "the text is not a JSON object"},
        {R"({"level":2,"level":3})", "a key appears twice in one object"},
        {R"({"level":1e999})", "a number is too large to hold"},
        {R"({"level":)", "the text is not complete JSON: it ends inside a value"},
        {"", "the text is not complete JSON: it ends inside a value"},
        {R"({"level":1} x)", "the text is not JSON: something unexpected at character 13"},
        {"{\"id\":\"\xff\"}", "the text is not JSON: something unexpected at character 8"},
        {R"({'level':1})", "the text is not JSON: something unexpected at character 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Board b;
        std::string error;
        EXPECT_FALSE(json::ReadRecord(c.text, b, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(JsonTest, NestingIsBoundedAndDepthStaysOffTheCallStack) {
    std::string error;
    const std::string fine = std::string(json::kMaxDepth, '[') + std::string(json::kMaxDepth, ']');
    EXPECT_TRUE(json::Parse(fine, error).has_value()) << error;
    // These brackets are never closed, yet the error is about depth, so the bound applies while
    // arrays open and not once the text has ended.
    const std::string deep(200000, '[');
    EXPECT_FALSE(json::Parse(deep, error).has_value());
    EXPECT_EQ(error, "the text nests arrays or objects too deeply");
}

TEST(JsonTest, ValuesAreBuiltFoundAndCompared) {
    // Starts as null and becomes an object with the first Set.
    json::Value v;
    v.Set("b", json::Value::Int(1));
    v.Set("a", json::Value::String("x"));
    v.Set("b", json::Value::UInt(2));  // replaces in place: order kept
    EXPECT_EQ(json::ToText(v), R"({"b":2,"a":"x"})");
    ASSERT_NE(v.Find("a"), nullptr);
    EXPECT_EQ(v.Find("a")->AsString(), "x");
    EXPECT_EQ(v.Find("z"), nullptr);
    EXPECT_EQ(json::Value::Int(2), json::Value::UInt(2));
    EXPECT_EQ(json::Value::Float(2), json::Value::UInt(2));
    // Converting -1 to uint64_t would give exactly this maximum, so signed and unsigned values
    // cannot be compared by a plain cast.
    EXPECT_NE(json::Value::Int(-1), json::Value::UInt(std::numeric_limits<uint64_t>::max()));
    // A fraction gives no integer at all; it is not cut to 1.
    EXPECT_FALSE(json::Value::Float(1.5).AsInt64().has_value());
    std::string error;
    EXPECT_EQ(*json::Parse(json::ToText(v), error), v);
    // Bytes that are not UTF-8 are written as U+FFFD, so the text always reads back.
    EXPECT_EQ(json::ToText(json::Value::String("a\xff")), R"("a\ufffd")");
}

TEST(JsonTest, NonFiniteNumbersAreNeverWrittenInAFormTheReaderRefuses) {
    const double inf = std::numeric_limits<double>::infinity();
    Board b;
    b.scores = {{"a", "A", std::nan("")}, {"b", "B", inf}, {"c", "C", 4}};
    // Without a better value, 0 stands in and every other field is kept.
    Board back;
    std::string error;
    ASSERT_TRUE(json::ReadRecord(json::WriteRecord(b), back, error)) << error;
    EXPECT_EQ(back.scores[0].value, 0);
    EXPECT_EQ(back.scores[1].value, 0);
    EXPECT_EQ(back.scores[2].value, 4);
    EXPECT_EQ(back.scores[1].name, "B");

    // ReplaceNonFinite takes the value at the same place in a fallback when it is finite.
    Board last;
    last.scores = {{"a", "A", 10}, {"b", "B", -inf}, {"c", "C", 30}};
    json::Value v = json::ToValue(b);
    // Changes v in place and returns the paths of the numbers it had to replace. For a the
    // fallback 10 is finite and is used; for b it is -inf, so 0 is used; c is finite already and
    // keeps 4 despite the 30.
    EXPECT_EQ(json::ReplaceNonFinite(v, json::ToValue(last)),
              (std::vector<std::string>{"scores[0].value", "scores[1].value"}));
    ASSERT_TRUE(json::FromValue(v, back, error)) << error;
    EXPECT_EQ(back.scores[0].value, 10);
    EXPECT_EQ(back.scores[1].value, 0);
    EXPECT_EQ(back.scores[2].value, 4);
    // A second pass finds nothing to replace, even with a null fallback, because the first left
    // finite numbers only.
    EXPECT_TRUE(json::ReplaceNonFinite(v, json::Value()).empty());
}
