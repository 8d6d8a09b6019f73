// What the server answers with: the list as JSON for the game, and the public hall-of-fame page.
#pragma once

#include <string>
#include <string_view>

#include "online/score.h"

namespace scores {

// Text made safe inside HTML elements and attribute values.
std::string EscapeHtml(std::string_view text);
// A whole number with its thousands set apart by thin spaces ("1 234 567"); fractions are dropped.
std::string GroupedNumber(double value);
// The hall-of-fame page: a ranked table that reads on a phone, titled with the product name.
std::string RenderHallOfFame(const ScoresContainer& list, std::string_view productName);

}  // namespace scores
