#include "numbering/scale_table.h"

#include <stdexcept>

namespace gridvane {


void ScaleTable::outOfRange() {
    throw std::out_of_range("scale index outside 1..11");
}

std::optional<int> ScaleTable::indexOfLetter(char letter) {
    if (letter >= 'A' && letter <= 'H')
        return letter - 'A' + 1;
    return std::nullopt;
}

std::optional<int> ScaleTable::indexOfDenominator(long long denominator) {
    for (int k = 1; k <= kScales; ++k)
        if (kScaleRows[k - 1].denominator == denominator)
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
        if (kScaleRows[k - 1].denominator == denominator)
            return k;
    return std::nullopt;
}

std::optional<int> ScaleTable::indexOfListPosition(int position) {
    if (position < 0 || position >= kScales)
        return std::nullopt;
    return kScales - position;
}

} // namespace gridvane
