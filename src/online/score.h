// The hall of fame's wire format, shared by the game's client and the score server: one entry
// (`Score`), the ranked list (`ScoresContainer`), and their JSON text. Keys are the field names, in
// declaration order; the text written is compact (no spaces or line breaks) and ASCII (other
// characters as \u escapes).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One hall-of-fame entry.
struct Score {
    std::string id;    // the player's identity: a GUID text
    std::string name;  // the name the player typed
    double value = 0;  // the score
};

// The ranked list; index 0 is first place.
struct ScoresContainer {
    std::vector<Score> scores;
};

// Compact JSON: {"id":"…","name":"…","value":N}; a value that is not finite is written as 0.
std::string ToJson(const Score& score);
// Compact JSON: {"scores":[…]}.
std::string ToJson(const ScoresContainer& container);
// The same text joined from the texts of the entries as ToJson(Score) wrote them, for a list whose
// entries were written once each (the server's, rendered after every change).
std::string ScoresContainerJson(const std::vector<std::string_view>& entryTexts);

// The record read from JSON text, or none when the text is not JSON, is not an object, or lacks one
// of the keys or has it with another type ("id" and "name" strings, "value" a number). Keys the
// record does not have are ignored.
std::optional<Score> ScoreFromJson(std::string_view text);
// As above; "scores" must be an array whose every element reads as a Score.
std::optional<ScoresContainer> ScoresContainerFromJson(std::string_view text);

// What the game shows of a list from the server: at most this many entries...
inline constexpr size_t kMaxShownScores = 1000;
// ...names of at most this many characters (code points; a longer one is cut and ends in "...")...
inline constexpr size_t kMaxShownNameLength = 20;
// ...and values no larger than this (a row has room for "1000000000.00B").
inline constexpr double kMaxShownValue = 1e18;

// The ranked list as the game shows it, read from the server's answer: the names and values come
// from other players, so they are taken as data, never trusted. None when the text is not JSON, or is
// not an object with a "scores" array. Otherwise every sound entry in order (an object with "id" and
// "name" strings and a "value" number within kMaxShownValue either side of 0), up to
// kMaxShownScores; the others are left out. In each name, control characters become spaces and a
// name longer than kMaxShownNameLength is cut.
std::optional<ScoresContainer> ReadScoreList(std::string_view text);
