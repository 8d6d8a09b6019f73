// Reading a posted entry: the URL-encoded form with its one field "data", and the JSON in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "online/score.h"

namespace scores {

// Decodes one URL-encoded form component ("+" is a space, "%XX" a byte); none when a "%" is not
// followed by two hexadecimal digits.
std::optional<std::string> UrlDecode(std::string_view text);

// The decoded value of the field named name in an application/x-www-form-urlencoded body. None when
// the field is missing, appears more than once, or the body cannot be decoded. Other fields are ignored.
std::optional<std::string> FormField(std::string_view body, std::string_view name);

// True when the Content-Type header value names a URL-encoded form (parameters after ";" allowed).
bool IsFormContentType(std::string_view contentType);

// The outcome of reading a posted entry: the checked entry, or why it was refused.
struct PostedScore {
    std::optional<Score> score;
    std::string error;
};
// Reads and checks the entry of a POST body: the form field "data" holding the JSON of one Score.
PostedScore DecodeScorePost(std::string_view contentType, std::string_view body);

}  // namespace scores
