/*
 * Holds JSON as a tree of Value nodes and converts it from and to text with nlohmann's parser and
 * writer. Parse sends the parser's events to a Builder, which keeps each unfinished container on a
 * stack and adds it to the one below when its end event comes. ToText goes the other way, copying
 * the tree into the library's own type and dumping that. ReplaceNonFinite walks a tree beside a
 * fallback tree and swaps NaN and infinities, which JSON cannot express, for usable numbers.
 */
#include "platform/json.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace platform::json {

Value Value::Bool(bool b) {
    Value v;
    v.kind_ = Kind::Bool;
    v.flag_ = b;
    return v;
}

Value Value::Int(int64_t i) {
    Value v;
    v.kind_ = Kind::Int;
    v.int_ = i;
    return v;
}

Value Value::UInt(uint64_t u) {
    Value v;
    v.kind_ = Kind::UInt;
    v.uint_ = u;
    return v;
}

Value Value::Float(double d) {
    Value v;
    v.kind_ = Kind::Float;
    v.float_ = d;
    return v;
}

Value Value::String(std::string s) {
    Value v;
    v.kind_ = Kind::String;
    v.text_ = std::move(s);
    return v;
}

Value Value::Array() {
    Value v;
    v.kind_ = Kind::Array;
    return v;
}

Value Value::Object() {
    Value v;
    v.kind_ = Kind::Object;
    return v;
}

// Integers beyond 2^53 may be rounded here; a value that is not a number gives 0.
double Value::AsDouble() const {
    switch (kind_) {
        case Kind::Int:
            return static_cast<double>(int_);
        case Kind::UInt:
            return static_cast<double>(uint_);
        case Kind::Float:
            return float_;
        default:
            return 0;
    }
}

std::optional<int64_t> Value::AsInt64() const {
    if (kind_ == Kind::Int) return int_;
    // A UInt above the int64_t maximum, such as 9223372036854775808, has no signed form and gives
    // nullopt rather than wrapping to a negative number.
    if (kind_ == Kind::UInt && uint_ <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return static_cast<int64_t>(uint_);
    return std::nullopt;
}

std::optional<uint64_t> Value::AsUInt64() const {
    if (kind_ == Kind::UInt) return uint_;
    if (kind_ == Kind::Int && int_ >= 0) return static_cast<uint64_t>(int_);
    return std::nullopt;
}

Value& Value::Push(Value item) {
    if (kind_ == Kind::Null) kind_ = Kind::Array;
    items_.push_back(std::move(item));
    return items_.back();
}

Value& Value::Set(std::string_view key, Value value) {
    // A Null value becomes an object on its first Set. This has to come before Find, which
    // searches objects only.
    if (kind_ == Kind::Null) kind_ = Kind::Object;
    // An existing key keeps its position among the members; only its value changes.
    if (Value* existing = Find(key)) return *existing = std::move(value);
    members_.push_back(Member{std::string(key), std::move(value)});
    return members_.back().value;
}

const Value* Value::Find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (const Member& m : members_)
        if (m.key == key) return &m.value;
    return nullptr;
}

// Dropping const is valid because this overload is only called on a Value that is not const.
Value* Value::Find(std::string_view key) { return const_cast<Value*>(std::as_const(*this).Find(key)); }

bool operator==(const Value& a, const Value& b) {
    if (a.IsNumber() && b.IsNumber()) {
        // Both readings must agree because either can be empty. Int 5 equals UInt 5, but two
        // different UInts above the int64_t range both give nullopt from AsInt64 and are told
        // apart only by AsUInt64.
        if (a.IsInteger() && b.IsInteger()) return a.AsInt64() == b.AsInt64() && a.AsUInt64() == b.AsUInt64();
        // An integer against a float, or two floats, compares as doubles: Int 1 equals Float 1.0,
        // and NaN equals nothing, itself included.
        return a.AsDouble() == b.AsDouble();
    }
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
        case Value::Kind::Null:
            return true;
        case Value::Kind::Bool:
            return a.flag_ == b.flag_;
        case Value::Kind::String:
            return a.text_ == b.text_;
        case Value::Kind::Array:
            return a.items_ == b.items_;
        case Value::Kind::Object:
            return a.members_ == b.members_;
        default:
            return false;
    }
}

namespace {

using Json = nlohmann::ordered_json;

// Builds a Value from the parser's events with a stack of its own, so neither depth nor size of the
// text reaches the call stack.
class Builder final : public nlohmann::json_sax<Json> {
  public:
    explicit Builder(size_t textSize) : textSize(textSize) {}

    bool null() override { return Add(Value()); }
    bool boolean(bool val) override { return Add(Value::Bool(val)); }
    bool number_integer(number_integer_t val) override { return Add(Value::Int(val)); }
    // The parser reports integers without a minus sign here, so a parsed 5 is a UInt while -5 is
    // an Int.
    bool number_unsigned(number_unsigned_t val) override { return Add(Value::UInt(val)); }
    bool number_float(number_float_t val, const string_t&) override {
        if (!std::isfinite(val)) return Fail("a number is too large to hold");
        return Add(Value::Float(val));
    }
    bool string(string_t& val) override { return Add(Value::String(std::move(val))); }
    bool binary(binary_t&) override { return Fail("the text holds binary data"); }
    bool start_object(std::size_t) override { return Open(Value::Object()); }
    bool key(string_t& val) override {
        // A key waits on the stack until its value is complete. In {"a":{"b":1}} both a and b are
        // waiting when 1 arrives; 1 takes b, and the closed inner object then takes a.
        keys.push_back(std::move(val));
        return true;
    }
    bool end_object() override {
        if (HasDuplicateKey(open.back())) return Fail("a key appears twice in one object");
        return Close();
    }
    bool start_array(std::size_t) override { return Open(Value::Array()); }
    bool end_array() override { return Close(); }
    // position counts the characters read, up to and including the one that did not fit.
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& failure) override {
        // 406 is the library's id for a number that overflows, such as 1e999. It is checked first
        // because such text is well-formed JSON and the messages below would mislead.
        if (failure.id == 406) return Fail("a number is too large to hold");
        // Reading the end of input counts as one more character, so a position past textSize means
        // the text ran out: "[1," has 3 characters and fails at 4. By contrast "[1 x]" fails at 4
        // of 5 and names that character.
        if (lastToken.empty() || position > textSize)
            return Fail("the text is not complete JSON: it ends inside a value");
        return Fail("the text is not JSON: something unexpected at character " + std::to_string(position));
    }

    std::optional<Value> Take() { return std::move(root); }
    const std::string& Error() const { return error; }

  private:
    // Returning false from an event stops the parser. The first reason given is the one kept.
    bool Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        return false;
    }
    bool Open(Value container) {
        // Checked before pushing, so exactly kMaxDepth containers may be open at once and the next
        // one is refused. The limit also bounds the recursion of ToJson and Replace on a parsed
        // tree.
        if (open.size() >= static_cast<size_t>(kMaxDepth))
            return Fail("the text nests arrays or objects too deeply");
        open.push_back(std::move(container));
        return true;
    }
    bool Close() {
        // The container must leave the stack before Add runs, since Add appends to whatever is
        // then on top, or makes it the root when nothing is left.
        Value done = std::move(open.back());
        open.pop_back();
        return Add(std::move(done));
    }
    bool Add(Value v) {
        if (open.empty()) {
            root = std::move(v);
            return true;
        }
        Value& parent = open.back();
        if (parent.IsArray()) {
            parent.Items().push_back(std::move(v));
        } else {
            // Filled member by member: Set would look for each key first (duplicates are found at the end).
            parent.Members().push_back(Value::Member{std::move(keys.back()), std::move(v)});
            keys.pop_back();
        }
        return true;
    }
    static bool HasDuplicateKey(const Value& object) {
        const auto& m = object.Members();
        if (m.size() < 2) return false;
        std::vector<std::string_view> names;
        names.reserve(m.size());
        for (const Value::Member& member : m) names.push_back(member.key);
        // Sorting brings equal keys next to each other, so one pass finds them without comparing
        // every pair. The views point into the members' keys, which stay unchanged meanwhile.
        std::sort(names.begin(), names.end());
        return std::adjacent_find(names.begin(), names.end()) != names.end();
    }

    size_t textSize;
    std::vector<Value> open;
    std::vector<std::string> keys;
    std::optional<Value> root;
    std::string error;
};

Json ToJson(const Value& value) {
    switch (value.kind()) {
        case Value::Kind::Null:
            return nullptr;
        case Value::Kind::Bool:
            return value.AsBool();
        case Value::Kind::Int:
            return *value.AsInt64();
        case Value::Kind::UInt:
            return *value.AsUInt64();
        case Value::Kind::Float: {
            const double d = value.AsDouble();
            // A non-finite number still in the tree is written as 0.0, where the library would
            // write null and so change the value's type.
            return std::isfinite(d) ? d : 0.0;
        }
        case Value::Kind::String:
            return value.AsString();
        case Value::Kind::Array: {
            Json array = Json::array();
            for (const Value& item : value.Items()) array.push_back(ToJson(item));
            return array;
        }
        case Value::Kind::Object: {
            Json object = Json::object();
            // The ordered type keeps members in insertion order, so the text lists them as the
            // tree does.
            for (const Value::Member& m : value.Members()) object[m.key] = ToJson(m.value);
            return object;
        }
    }
    return nullptr;
}

// Walks value and fallback in step; fallback is null wherever the two trees stop matching, and a
// non-finite number there becomes 0. With value {"a":[1,NaN]} and fallback {"a":[1,2]}, the NaN
// becomes 2 and "a[1]" is added to replaced.
void Replace(Value& value, const Value* fallback, const std::string& place,
             std::vector<std::string>& replaced) {
    if (value.kind() == Value::Kind::Float && !std::isfinite(value.AsDouble())) {
        const bool usable = fallback && fallback->IsNumber() && std::isfinite(fallback->AsDouble());
        value = usable ? *fallback : Value::Float(0);
        replaced.push_back(place);
    } else if (value.IsArray()) {
        // Items are paired by index only when both arrays have the same length; otherwise an index
        // may not mean the same item, and no fallback is used below this point.
        const bool parallel =
            fallback && fallback->IsArray() && fallback->Items().size() == value.Items().size();
        for (size_t i = 0; i < value.Items().size(); ++i)
            Replace(value.Items()[i], parallel ? &fallback->Items()[i] : nullptr, detail::ItemPlace(place, i),
                    replaced);
    } else if (value.IsObject()) {
        for (const Value::Member& m : value.Members()) {
            Replace(*value.Find(m.key), fallback ? fallback->Find(m.key) : nullptr,
                    detail::FieldPlace(place, m.key), replaced);
        }
    }
}

}  // namespace

std::optional<Value> Parse(std::string_view text, std::string& error) {
    Builder builder(text.size());
    // Strict mode also rejects anything but whitespace after the first complete value.
    if (!Json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, /*strict=*/true)) {
        error = builder.Error().empty() ? "the text is not JSON" : builder.Error();
        return std::nullopt;
    }
    return builder.Take();
}

std::string ToText(const Value& value) {
    return ToJson(value).dump(-1, ' ', /*ensure_ascii=*/true, Json::error_handler_t::replace);
}

std::vector<std::string> ReplaceNonFinite(Value& value, const Value& fallback) {
    std::vector<std::string> replaced;
    // The root's place is empty, so a non-finite number that is itself the whole value is reported
    // as an empty string.
    Replace(value, &fallback, {}, replaced);
    return replaced;
}

namespace detail {

std::string FieldPlace(std::string_view parent, std::string_view key) {
    std::string place(parent);
    // No dot at the root: "a" under an empty parent stays "a", while "b" under "a[1]" becomes
    // "a[1].b".
    if (!place.empty()) place += '.';
    place += key;
    return place;
}

std::string ItemPlace(std::string_view parent, size_t index) {
    return std::string(parent) + "[" + std::to_string(index) + "]";
}

void SetMismatch(std::string& error, std::string_view place) {
    if (place.empty())
        error = "the value does not fit the record";
    else
        error = "the value of \"" + std::string(place) + "\" does not fit the field";
}

}  // namespace detail

}  // namespace platform::json
