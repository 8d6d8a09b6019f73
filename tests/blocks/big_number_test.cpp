/*
 * Checks how a number becomes display text, and how random healths are drawn around a block's base
 * value. The formatting tests run tables of values and expected strings through one helper, and
 * one test swaps the process-wide locale for the length of a scope. The health tests read the
 * shared random source, so those that check draws seed it first: their results hang on the seed
 * and on the order of the reads.
 */
#include "blocks/big_number.h"

#include <gtest/gtest.h>

#include <locale>
#include <set>

#include "core/block_health.h"
#include "platform/random.h"

namespace {

struct FormatCase {
    double value;
    const char* expected;
};

void ExpectFormats(const std::vector<FormatCase>& cases) {
    for (const FormatCase& c : cases)
        EXPECT_EQ(BigNumber(c.value).ToString("", ""), c.expected) << "value " << c.value;
}

// A locale that writes ',' between the whole number and its decimals, set as the global locale
// while it lives.
class CommaDecimalLocale {
  public:
    // The new locale owns the facet and deletes it with its last copy. std::locale::global hands
    // back the locale it replaces, which is kept for the destructor.
    CommaDecimalLocale() : previous(std::locale::global(std::locale(std::locale::classic(), new Comma))) {}
    ~CommaDecimalLocale() { std::locale::global(previous); }

  private:
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        // The grouping string holds a byte of value 3, not the digit: groups of three. Code that
        // applied it would write 1000 as "1.000", which the locale test would catch.
        std::string do_grouping() const override { return "\3"; }
    };
    std::locale previous;
};

}  // namespace

// Negative values stay in the whole-number form whatever their size, so -1234567 gets no unit. A
// negative that rounds to zero must lose its sign: -0.4 gives "0", not "-0".
TEST(BigNumberTest, WholeNumbersUpToAThousand) {
    ExpectFormats({
        {0, "0"},
        {1, "1"},
        {999, "999"},
        {999.4, "999"},
        {999.5, "1000"},  // 0.9995 thousands is not above 1: the whole-number form rounds the half up
        {1000, "1000"},   // exactly a thousand stays a whole number
        {0.5, "1"},
        {1.5, "2"},
        {2.5, "3"},
        {0.49999, "0"},  // halves away from zero, never to even
        {-5000, "-5000"},
        {-1234567, "-1234567"},
        {-2.5, "-3"},
        {-0.4, "0"},
        {-0.0, "0"},
    });
}

// The unit is chosen from the value before rounding. So 999999, not above a million, is divided by
// a thousand to 999.999 and then rounds up to "1000.00K" instead of moving on to "1.00M".
TEST(BigNumberTest, UnitFormsAboveAThousand) {
    ExpectFormats({
        {1000.001, "1.00K"},
        {1234, "1.23K"},
        {1235, "1.24K"},  // 1.235 is stored as 1.23499999...; 15 significant digits make it 1.235
        {1005, "1.01K"},
        {1994.9, "1.99K"},
        {1995, "2.00K"},
        {999999, "1000.00K"},
        {1000000, "1000.00K"},  // strict comparisons: exactly a million is still thousands
        {1000000.5, "1.00M"},
        {1500000, "1.50M"},
        {999999999, "1000.00M"},
        {1000000000, "1000.00M"},
        {1000000001, "1.00B"},
        {2500000000, "2.50B"},
        {1e15, "1000000.00B"},  // there is no unit beyond B
        {12345678901234567.0, "12345678.90B"},
    });
}

TEST(BigNumberTest, PrefixAndSuffixAreVerbatim) {
    EXPECT_EQ(BigNumber(2000).ToString("x", "y"), "x2.00Ky");
    EXPECT_EQ(BigNumber(12).ToString("Score: ", " pts"), "Score: 12 pts");
    // Braces in a prefix are plain text, not a placeholder to fill.
    EXPECT_EQ(BigNumber(-7).ToString("{0}", "%"), "{0}-7%");
    EXPECT_EQ(BigNumber(3e9).ToString(), "3.00B");
    BigNumber n;
    n.SetValue(42.2);
    // The stored value keeps its fraction; rounding happens only in the text.
    EXPECT_EQ(n.Value(), 42.2);
    EXPECT_EQ(n.ToString("", ""), "42");
}

TEST(BigNumberTest, UsesTheGlobalLocaleDecimalSeparatorWithoutGrouping) {
    {
        CommaDecimalLocale comma;
        EXPECT_EQ(BigNumber(1234).ToString("", ""), "1,23K");
        EXPECT_EQ(BigNumber(2.5e9).ToString("", ""), "2,50B");
        EXPECT_EQ(BigNumber(999999).ToString("", ""), "1000,00K");
        EXPECT_EQ(BigNumber(1000).ToString("", ""), "1000");
    }
    // The scope above has ended and restored the old locale, so the point is back: the separator
    // has to be looked up at each call, not remembered from an earlier one.
    EXPECT_EQ(BigNumber(1234).ToString("", ""), "1.23K");
}

TEST(BlockHealthTest, ZeroBaseBecomesOneOthersAreKept) {
    EXPECT_EQ(BlockHealth(0).BaseValue(), 1);
    EXPECT_EQ(BlockHealth(-3).BaseValue(), -3);
    EXPECT_EQ(BlockHealth(1500).BaseValue(), 1500);
    EXPECT_EQ(BlockHealth(7).MaxRand(), 5);
}

// The low value is the base minus 0.5 to 0.8 of it, the high value the base plus 0.1 to 0.6 of it,
// with the offset cut to a whole number. For 1500 that gives 300 to 750 and 1650 to 2400. For 2
// the low offset is always 1, and the high offset is 0 or 1.
TEST(BlockHealthTest, DrawsStayInTheirRanges) {
    struct Case {
        int64_t base, lowMin, lowMax, highMin, highMax;
        bool endsReached;  // small bases reach both ends; 1500 only at r exactly 0.5 / 0.8 / 0.1 / 0.6
    } cases[] = {
        {1, 1, 1, 1, 1, true},
        {2, 1, 1, 2, 3, true},
        {1500, 300, 750, 1650, 2400, false},
        {-3, -2, -1, -4, -3, true},  // float(-3) * r is cut toward zero
    };
    platform::Random::Seed(11);
    for (const Case& c : cases) {
        BlockHealth health(c.base);
        std::set<int64_t> lows, highs;  // every read draws anew
        for (int i = 0; i < 5000; ++i) {
            int64_t low = health.LowValue(), high = health.HighValue();
            ASSERT_GE(low, c.lowMin) << c.base;
            ASSERT_LE(low, c.lowMax) << c.base;
            ASSERT_GE(high, c.highMin) << c.base;
            ASSERT_LE(high, c.highMax) << c.base;
            lows.insert(low);
            highs.insert(high);
        }
        if (c.endsReached) {
            EXPECT_TRUE(lows.count(c.lowMin) && lows.count(c.lowMax)) << c.base;
            EXPECT_TRUE(highs.count(c.highMin) && highs.count(c.highMax)) << c.base;
        } else {
            // The low range has 451 whole values and the high range 751, so these floors show a
            // wide spread without asking for every value.
            EXPECT_GT(lows.size(), 300u) << c.base;
            EXPECT_GT(highs.size(), 600u) << c.base;
        }
    }
}

TEST(BlockHealthTest, LargeBasesDrawTheOffsetFromTheFloatRoundedBase) {
    // Near 1.2e11 floats are 8192 apart: the offset comes from the rounded base, the sum from the exact one.
    for (int64_t base : {int64_t{16777217}, int64_t{123456789013}}) {
        const float rounded = static_cast<float>(base);
        ASSERT_NE(static_cast<int64_t>(rounded), base);
        for (uint64_t seed = 1; seed <= 20; ++seed) {
            platform::Random::Seed(seed);
            const float lowR = platform::Random::Range(0.5f, 0.8f);
            const float highR = platform::Random::Range(0.1f, 0.6f);
            // Seeding again replays the two factors drawn above. LowValue must be read before
            // HighValue, and each may take just one draw, or the factors no longer match.
            platform::Random::Seed(seed);
            BlockHealth health(base);
            EXPECT_EQ(health.LowValue(), base - static_cast<int64_t>(rounded * lowR))
                << base << " seed " << seed;
            EXPECT_EQ(health.HighValue(), base + static_cast<int64_t>(rounded * highR))
                << base << " seed " << seed;
        }
    }
}

TEST(BlockHealthTest, ExtremeBasesDoNotWrapAround) {
    platform::Random::Seed(3);
    BlockHealth top(INT64_MAX), bottom(INT64_MIN);
    for (int i = 0; i < 100; ++i) {
        // The plain sum would pass INT64_MAX here, as would the matching sum below INT64_MIN for
        // the bottom base. Only the sign is checked, which a wrapped result would flip.
        EXPECT_GT(top.HighValue(), 0);
        EXPECT_GT(top.LowValue(), 0);
        EXPECT_LT(bottom.HighValue(), 0);
        EXPECT_LT(bottom.LowValue(), 0);
    }
}
