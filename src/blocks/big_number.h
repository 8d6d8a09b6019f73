// The short text form of every number the player sees: whole numbers up to a thousand, above that
// two decimals and a unit letter (K, M, B).
#pragma once

#include <string>
#include <string_view>

class BigNumber {
  public:
    static constexpr double billions = 1000000000.0;
    static constexpr double millions = 1000000.0;
    static constexpr double thousands = 1000.0;

    // Holds startNumber as it is.
    explicit BigNumber(double startNumber = 0) : significantNumber(startNumber) {}

    // The number itself, unrounded.
    double Value() const { return significantNumber; }
    void SetValue(double value) { significantNumber = value; }

    // prefix + number + suffix. Up to 1000 (and every negative value) the number is rounded to a
    // whole number with no decimal point ("999", "1000", "-5000"); above 1000 it is divided by the
    // largest unit it strictly exceeds and written with two decimals and the unit ("1.23K",
    // "1000.00K" for exactly a million, "2.50B"). Rounding goes to 15 significant digits first, then
    // halves away from zero. The decimal separator is the global locale's; no digit grouping.
    std::string ToString(std::string_view prefix = {}, std::string_view suffix = {}) const;

  private:
    double significantNumber = 0;
};
