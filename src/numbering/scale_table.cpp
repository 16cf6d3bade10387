#include "numbering/scale_table.h"

#include <stdexcept>

namespace gridvane {

namespace {
constexpr ScaleRow kRows[ScaleTable::kAllScales] = {
    {'A', 1000000, "1000000", 21600.0f, 14400.0f, 1, "1：1,000,000"},
    {'B', 500000, "500000", 10800.0f, 7200.0f, 2, "1：500,000"},
    {'C', 250000, "250000", 5400.0f, 3600.0f, 4, "1：250,000"},
    {'D', 100000, "100000", 1800.0f, 1200.0f, 12, "1：100,000"},
    {'E', 50000, "50000", 900.0f, 600.0f, 24, "1：50,000"},
    {'F', 25000, "25000", 450.0f, 300.0f, 48, "1：25,000"},
    {'G', 10000, "10000", 225.0f, 150.0f, 96, "1：10,000"},
    {'H', 5000, "5000", 112.5f, 75.0f, 192, "1：5,000"},
    {'I', 2000, "2000", 37.5f, 25.0f, 576, "1：2,000"},
    {'J', 1000, "1000", 18.75f, 12.5f, 1152, "1：1,000"},
    {'K', 500, "500", 9.375f, 6.25f, 2304, "1：500"},
};
} // namespace

const ScaleRow &ScaleTable::row(int k) {
    if (k < 1 || k > kAllScales)
        throw std::out_of_range("scale index outside 1..11");
    return kRows[k - 1];
}

std::optional<int> ScaleTable::indexOfLetter(char letter) {
    if (letter >= 'A' && letter <= 'H')
        return letter - 'A' + 1;
    return std::nullopt;
}

std::optional<int> ScaleTable::indexOfDenominator(long long denominator) {
    for (int k = 1; k <= kScales; ++k)
        if (kRows[k - 1].denominator == denominator)
            return k;
    return std::nullopt;
}

std::optional<int> ScaleTable::indexOfAnyLetter(char letter) {
    if (letter >= 'A' && letter <= 'K')
        return letter - 'A' + 1;
    return std::nullopt;
}

std::optional<int> ScaleTable::indexOfAnyDenominator(long long denominator) {
    for (int k = 1; k <= kAllScales; ++k)
        if (kRows[k - 1].denominator == denominator)
            return k;
    return std::nullopt;
}

std::optional<int> ScaleTable::indexOfListPosition(int position) {
    if (position < 0 || position >= kScales)
        return std::nullopt;
    return kScales - position;
}

} // namespace gridvane
