// JSON for plain records: a strict reader and a compact writer that keeps keys in the order given.
//
// A record lists its fields once, in declaration order, with a member template; the same list
// serves writing and reading:
//
//   struct Score {
//       std::string id;
//       std::string name;
//       double value = 0;
//       template <typename Field>
//       void JsonFields(Field& field) { field("id", id); field("name", name); field("value", value); }
//   };
//   std::string text = platform::json::WriteRecord(score);          // {"id":"..","name":"..","value":5.0}
//   Score back;                                                       // the defaults fill missing keys
//   std::string error;
//   bool ok = platform::json::ReadRecord(text, back, error);         // false: error says why, in words
//
// (A free function `void JsonFields(Field& field, Score& s)` found next to the type works too.)
// Field types: bool, every integer type, float and double, enums (as their integer), std::string,
// std::array and std::vector of any of these, a nested record, Value (taken as it stands), and a
// type with a JSON form of its own (OwnForm below: it decides itself what it reads).
//
// Reading is strict: a value of the wrong type, an integer that does not fit its field (or a
// fraction for one), an array of the wrong length for a std::array, or a text that is not one JSON
// value refuses the whole record, so a damaged record is never read as something it never held. A
// key that is missing keeps the field's value; a key the record lacks is ignored. Texts must be
// UTF-8; nesting deeper than kMaxDepth is refused.
//
// Writing is compact and ASCII (other characters as \u escapes; bytes that are not UTF-8 become
// U+FFFD). JSON has no form for NaN or the infinities: a value holding one is written with 0 in its
// place; ReplaceNonFinite picks a better value first and says where.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform::json {

// Arrays and objects nested deeper than this are refused by the reader.
inline constexpr int kMaxDepth = 64;

// One JSON value. Integers keep their sign kind as read: Int (negative or written by code as
// signed), UInt (non-negative), Float (with a fraction or an exponent).
class Value {
  public:
    enum class Kind : uint8_t { Null, Bool, Int, UInt, Float, String, Array, Object };
    struct Member;

    Value() = default;  // null
    static Value Bool(bool b);
    static Value Int(int64_t i);
    static Value UInt(uint64_t u);
    static Value Float(double d);
    static Value String(std::string s);
    static Value Array();
    static Value Object();

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    bool IsNumber() const { return kind_ == Kind::Int || kind_ == Kind::UInt || kind_ == Kind::Float; }
    bool IsInteger() const { return kind_ == Kind::Int || kind_ == Kind::UInt; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    // The value as the type asked; false (or 0, or empty) when it is of another kind.
    bool AsBool() const { return kind_ == Kind::Bool && flag_; }
    double AsDouble() const;  // any number
    // The integer, when it is one and fits: none for a fraction or one out of range.
    std::optional<int64_t> AsInt64() const;
    std::optional<uint64_t> AsUInt64() const;
    const std::string& AsString() const { return text_; }

    // Arrays: the items in order. Objects: the members in order.
    const std::vector<Value>& Items() const { return items_; }
    std::vector<Value>& Items() { return items_; }
    const std::vector<Member>& Members() const { return members_; }
    std::vector<Member>& Members() { return members_; }  // Set keeps keys unique; this does not
    // Appends to an array (a null becomes an empty array first).
    Value& Push(Value item);
    // Sets key of an object (a null becomes an empty object first): replaces the value of a key it
    // has, else appends the key at the end.
    Value& Set(std::string_view key, Value value);
    // The value of key in an object; null when it is not an object or lacks the key.
    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key);

    friend bool operator==(const Value& a, const Value& b);

  private:
    Kind kind_ = Kind::Null;
    bool flag_ = false;
    int64_t int_ = 0;
    uint64_t uint_ = 0;
    double float_ = 0;
    std::string text_;
    std::vector<Value> items_;
    std::vector<Member> members_;
};

struct Value::Member {
    std::string key;
    Value value;
    friend bool operator==(const Member&, const Member&) = default;
};

// Parses text as exactly one JSON value (white space around it allowed). None when it is not one,
// with the reason in plain words in error ("the text is not complete JSON: it ends inside a value").
std::optional<Value> Parse(std::string_view text, std::string& error);
// The compact text of value (see the top of this file for strings and non-finite numbers).
std::string ToText(const Value& value);

// Replaces each number in value that is not finite with the number at the same place in fallback
// when that is a finite number, else with 0. Gives the places replaced ("HighScore",
// "scores[2].value"), in order; empty when every number was finite.
std::vector<std::string> ReplaceNonFinite(Value& value, const Value& fallback);

// ---- Records -------------------------------------------------------------------------------------

namespace detail {
class FieldWriter;
class FieldReader;
}  // namespace detail

template <typename T>
concept HasMemberFields = requires(T& record, detail::FieldWriter& w) {
    record.JsonFields(w);
};
template <typename T>
concept HasFreeFields = requires(T& record, detail::FieldWriter& w) {
    JsonFields(w, record);
};
template <typename T>
concept Record = std::is_class_v<T> &&(HasMemberFields<T> || HasFreeFields<T>);
// A field type with its own JSON form: ToJson gives its value; FromJson reads one, false when it does
// not fit (the reader then names the field's place in its error, as for any other field). For a field read
// more leniently than the strict rules, such as a list whose length changed between versions of a record.
template <typename T>
concept OwnForm = requires(T& field, const T& constField, const Value& value) {
    { constField.ToJson() } -> std::same_as<Value>;
    { field.FromJson(value) } -> std::same_as<bool>;
};

// The JSON value of any supported field type or record.
template <typename T>
Value ToValue(const T& field);
// Reads value into field. False when it does not fit, with error naming the place ("the value of
// \"unlockedShips\" does not fit the field"); field may then be partly filled.
template <typename T>
bool FromValue(const Value& value, T& field, std::string& error);

// The compact JSON text of a record: its keys in the order JsonFields lists them.
template <Record T>
std::string WriteRecord(const T& record) {
    return ToText(ToValue(record));
}
// Reads text into record (see the top of this file); false with the reason in error.
template <Record T>
bool ReadRecord(std::string_view text, T& record, std::string& error) {
    std::optional<Value> value = Parse(text, error);
    if (!value) return false;
    if (!value->IsObject()) {
        error = "the text is not a JSON object";
        return false;
    }
    return FromValue(*value, record, error);
}

// ---- Implementation ------------------------------------------------------------------------------

namespace detail {

template <typename T>
struct IsStdArray : std::false_type {};
template <typename T, size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};
template <typename T>
struct IsStdVector : std::false_type {};
template <typename T, typename A>
struct IsStdVector<std::vector<T, A>> : std::true_type {};

template <typename Visitor, typename T>
void VisitFields(Visitor& visitor, T& record) {
    if constexpr (HasMemberFields<T>)
        record.JsonFields(visitor);
    else
        JsonFields(visitor, record);
}

std::string FieldPlace(std::string_view parent, std::string_view key);
std::string ItemPlace(std::string_view parent, size_t index);
void SetMismatch(std::string& error, std::string_view place);

class FieldWriter {
  public:
    explicit FieldWriter(Value& object) : object(object) {}
    template <typename T>
    void operator()(std::string_view key, const T& field) {
        object.Set(key, ToValue(field));
    }

  private:
    Value& object;
};

template <typename T>
bool Read(const Value& value, T& field, std::string_view place, std::string& error);

class FieldReader {
  public:
    FieldReader(const Value& object, std::string_view place, std::string& error)
        : object(object), place(place), error(error) {}
    template <typename T>
    void operator()(std::string_view key, T& field) {
        if (failed) return;
        const Value* value = object.Find(key);
        if (!value) return;
        if (!Read(*value, field, FieldPlace(place, key), error)) failed = true;
    }
    bool Failed() const { return failed; }

  private:
    const Value& object;
    std::string_view place;
    std::string& error;
    bool failed = false;
};

template <typename T>
Value Write(const T& field) {
    if constexpr (std::is_same_v<T, Value>) {
        return field;
    } else if constexpr (OwnForm<T>) {
        return field.ToJson();
    } else if constexpr (std::is_same_v<T, bool>) {
        return Value::Bool(field);
    } else if constexpr (std::is_enum_v<T>) {
        return Write(static_cast<std::underlying_type_t<T>>(field));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return Value::Int(static_cast<int64_t>(field));
    } else if constexpr (std::is_integral_v<T>) {
        return Value::UInt(static_cast<uint64_t>(field));
    } else if constexpr (std::is_floating_point_v<T>) {
        return Value::Float(static_cast<double>(field));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return Value::String(std::string(std::string_view(field)));
    } else if constexpr (IsStdArray<T>::value || IsStdVector<T>::value) {
        Value array = Value::Array();
        array.Items().reserve(field.size());
        for (const auto& item : field) array.Push(Write(item));
        return array;
    } else {
        static_assert(Record<T>, "platform::json: the field type is not supported (see json.h)");
        Value object = Value::Object();
        FieldWriter writer(object);
        // The field list is shared with reading, so it takes the record as non-const; the writer
        // only reads through it.
        VisitFields(writer, const_cast<T&>(field));
        return object;
    }
}

template <typename Int>
bool ReadInteger(const Value& value, Int& field) {
    if constexpr (std::is_signed_v<Int>) {
        std::optional<int64_t> v = value.AsInt64();
        if (!v || *v < static_cast<int64_t>(std::numeric_limits<Int>::min()) ||
            *v > static_cast<int64_t>(std::numeric_limits<Int>::max()))
            return false;
        field = static_cast<Int>(*v);
    } else {
        std::optional<uint64_t> v = value.AsUInt64();
        if (!v || *v > static_cast<uint64_t>(std::numeric_limits<Int>::max())) return false;
        field = static_cast<Int>(*v);
    }
    return true;
}

template <typename T>
bool Read(const Value& value, T& field, std::string_view place, std::string& error) {
    bool fits = true;
    if constexpr (std::is_same_v<T, Value>) {
        field = value;
    } else if constexpr (OwnForm<T>) {
        fits = field.FromJson(value);
    } else if constexpr (std::is_same_v<T, bool>) {
        fits = value.IsBool();
        if (fits) field = value.AsBool();
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        fits = ReadInteger(value, raw);
        if (fits) field = static_cast<T>(raw);
    } else if constexpr (std::is_integral_v<T>) {
        fits = ReadInteger(value, field);
    } else if constexpr (std::is_floating_point_v<T>) {
        fits = value.IsNumber();
        if (fits) field = static_cast<T>(value.AsDouble());
    } else if constexpr (std::is_same_v<T, std::string>) {
        fits = value.IsString();
        if (fits) field = value.AsString();
    } else if constexpr (IsStdArray<T>::value) {
        fits = value.IsArray() && value.Items().size() == field.size();
        if (fits) {
            T items{};
            for (size_t i = 0; i < items.size(); ++i)
                if (!Read(value.Items()[i], items[i], ItemPlace(place, i), error)) return false;
            field = std::move(items);
        }
    } else if constexpr (IsStdVector<T>::value) {
        fits = value.IsArray();
        if (fits) {
            T items(value.Items().size());
            for (size_t i = 0; i < items.size(); ++i) {
                typename T::value_type item{};
                if (!Read(value.Items()[i], item, ItemPlace(place, i), error)) return false;
                items[i] = std::move(item);
            }
            field = std::move(items);
        }
    } else {
        static_assert(Record<T>, "platform::json: the field type is not supported (see json.h)");
        fits = value.IsObject();
        if (fits) {
            FieldReader reader(value, place, error);
            VisitFields(reader, field);
            return !reader.Failed();
        }
    }
    if (!fits) SetMismatch(error, place);
    return fits;
}

}  // namespace detail

template <typename T>
Value ToValue(const T& field) {
    return detail::Write(field);
}

template <typename T>
bool FromValue(const Value& value, T& field, std::string& error) {
    return detail::Read(value, field, {}, error);
}

}  // namespace platform::json
