/*
 * Checks the legacy number helpers against fixed tables: whole-number rounding of halves to even,
 * flooring conversion and division, reading 16-bit integers from text, number text with a leading
 * blank, fixed-decimal formatting that rounds halves away from zero with optional thousands
 * grouping, and decimal parsing checked bit for bit against strtod. Each table test loops over its
 * cases and streams the input into the failure message, so a failing case names itself.
 */
#include "support/legacy_numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

using namespace gridvane::legacy;

// Halves go to the even neighbour (112.5 to 112, 337.5 to 338), while values only near a half
// round normally (2.4999 to 2, 2.5001 to 3). EXPECT_EQ compares doubles with ==, so the -0 case
// passes for either sign of zero.
TEST(LegacyNumbers, WholeNumberConversionRoundsHalvesToEven) {
    const struct {
        double in;
        double out;
    } cases[] = {{112.5, 112}, {337.5, 338}, {0.5, 0},          {1.5, 2},
                 {2.5, 2},     {-0.5, -0},   {-1.5, -2},        {-2.5, -2},
                 {2.4999, 2},  {2.5001, 3},  {89681.924, 89682}};
    for (const auto &c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
}

TEST(LegacyNumbers, IntRoundsDownAndRemaindersFollowTheirRule) {
    // intDown goes toward minus infinity, so -0.5 gives -1 where a C++ cast would give 0; floorMod
    // always lands in 0 to divisor-1, so -1 mod 21600 is 21599.
    EXPECT_EQ(intDown(-0.5), -1);
    EXPECT_EQ(intDown(2.9), 2);
    EXPECT_EQ(floorDiv(-1, 6), -1);
    EXPECT_EQ(floorMod(-1, 21600), 21599);
    EXPECT_EQ(-7 % 3, -1); // remainders of the legacy rules keep the dividend's sign
}

// Fractional text is rounded half to even ("2.5" to 2, "3.5" to 4); a blank, a trailing letter, an
// exponent, a lone dot, empty text and anything past the int16 range give no value.
TEST(LegacyNumbers, ReadingWholeNumbers) {
    const struct {
        const char *text;
        std::optional<int16_t> value;
    } cases[] = {{"049", 49},
                 {"2.5", 2},
                 {"3.5", 4},
                 {"+7", 7},
                 {"", std::nullopt},
                 {"4a", std::nullopt},
                 {" 4", std::nullopt},
                 {"32767", 32767},
                 {"32768", std::nullopt},
                 {"-32768", -32768},
                 {"1e2", std::nullopt},
                 {"1E0", std::nullopt},
                 {".", std::nullopt},
                 {"0", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(toInt16(c.text), c.value) << '"' << c.text << '"';
}

TEST(LegacyNumbers, NumberToTextPutsABlankBeforeNonNegativeNumbers) {
    // Zero counts as non-negative and gets the blank too; plainText never adds it, and zeroPadded
    // fills to the given width (7 at width 3 is "007").
    EXPECT_EQ(numberText(500000), " 500000");
    EXPECT_EQ(numberText(0), " 0");
    EXPECT_EQ(numberText(-5), "-5");
    EXPECT_EQ(plainText(12), "12");
    EXPECT_EQ(zeroPadded(7, 3), "007");
}

// A negative value that rounds to zero loses its sign (-0.0004 gives "0.000" while -0.0005 gives
// "-0.001"), and a carry that adds a digit is grouped afterwards (999.9995 gives "1,000.000").
TEST(LegacyNumbers, FormatPatternsRoundHalvesAwayFromZero) {
    const struct {
        double value;
        int decimals;
        bool grouping;
        const char *text;
    } cases[] = {
        {4430086.4125, 3, false, "4430086.413"},
        {233938.0684, 3, true, "233,938.068"},
        {233938068.4, 3, true, "233,938,068.400"},
        {1234567.005, 2, true, "1,234,567.01"},
        {2.5, 0, false, "3"},
        {-2.5, 0, false, "-3"},
        {0.0005, 3, false, "0.001"},
        {-0.0005, 3, false, "-0.001"},
        {-0.0004, 3, false, "0.000"},
        {0, 3, false, "0.000"},
        {999.9995, 3, false, "1000.000"},
        {999.9995, 3, true, "1,000.000"},
        {999, 2, true, "999.00"},
        {500000, 3, false, "500000.000"},
        {51.24, 2, true, "51.24"},
        {1e-20, 3, false, "0.000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFixed(c.value, c.decimals, c.grouping), c.text) << c.value;
}

// Decimal text is read to the same double as strtod reads it, bit for bit, whether it takes the
// short way (up to 15 significant digits) or the long one: edge cases, then many random texts.
TEST(LegacyNumbers, DecimalsReadToTheBitAsStrtodReadsThem) {
    // memcmp catches any bit difference, including the sign of zero that == would miss;
    // ASSERT_TRUE inside the lambda only leaves the lambda, so the loop goes on to the next text.
    auto expectStrtod = [](const std::string &text) {
        const std::optional<double> v = parseDecimal(text);
        ASSERT_TRUE(v) << text;
        const double want = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&*v, &want, sizeof want), 0)
            << text << ": " << *v << " instead of " << want;
    };
    // 9007199254740993 is 2^53+1, which lies halfway between two doubles; the 16-digit and long
    // tiny inputs go past 15 significant digits and so take the long way.
    for (const char *text :
         {"0", "-0", "+0", ".5", "5.", "-0.0", "116.1237251", "0.1", "0.3", "9007199254740993",
          "123456789012345", "1234567890123456", "0.000000000000000000001",
          "0.0000000000000000000001", "0.00000000000000000000001", "1.7976931348623157",
          "99999999999999.9", "-73.791900", "000000000000000000012.5", "4.35", "1e5", "-2.5E-3"})
        expectStrtod(text);
    // A fixed seed makes every run produce the same texts, so a failure repeats.
    std::mt19937_64 random(20261213);
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        // Up to 9 integer and 23 fraction digits, so many texts exceed 15 significant digits.
        const int intDigits = int(random() % 10), fracDigits = int(random() % 24);
        for (int k = 0; k < intDigits; ++k)
            text += char('0' + random() % 10);
        // With no integer digits at least one fraction digit is written (0 and 0 gives ".d"), so
        // the text is never empty, "." or "-".
        if (fracDigits > 0 || intDigits == 0) {
            text += '.';
            for (int k = 0; k < std::max(fracDigits, 1); ++k)
                text += char('0' + random() % 10);
        }
        expectStrtod(text);
    }
}
