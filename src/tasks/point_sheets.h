// The sheets that hold one point at all eight scales, and the point page's result text.
#pragma once

#include "numbering/locate.h"
#include "support/message.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace gridvane {

enum class SheetStyle { Pair, New, Old };

struct PointSheets {
    double L = 0, B = 0; // the point, seconds
    DegMinSec lonSplit{}, latSplit{};
    std::string lonText, latText; // the point as "D MM SS.ffff"
    // Index k - 1 for scale index k = 1 (1:1,000,000) .. 8 (1:5,000). "-1" where the point lies
    // outside the grid.
    std::array<std::string, 8> newNumbers;
    std::array<std::string, 8> oldNumbers;
    // Rejections of the conversion to old numbers, in order; shown only when AskTH is set.
    std::vector<Message> conversionMessages;
};

// The point page's check of its point, as the region page checks a corner: a negative longitude
// or latitude, and one beyond the grid of the series (longitude 180 degrees or more, latitude
// 88 degrees or more, where the row letters A to V end; NaN and infinities too), are refused
// with the message to show.
std::optional<Message> checkPoint(double L, double B);

// Locates the point (seconds) at every scale and converts each sheet to its old number; the
// window's rule at edges unless told otherwise.
PointSheets locatePoint(double L, double B, EdgeRule rule = EdgeRule::Window);

// The result lines of the point page, each ended by CR LF: the point, the heading and one line
// per scale in the chosen style, optionally preceded by "1：<denominator>" and followed by an
// empty line.
std::string pointResultText(const PointSheets &sheets, SheetStyle style, bool scaleLines,
                            bool blankLines);

} // namespace gridvane
