/*
 * Checks a point given in seconds of arc, finds the sheet holding it at every scale with both its
 * new and old numbers, and turns that record into the point page's result text. checkPoint is the
 * gate before locatePoint. pointResultText only reads the PointSheets that locatePoint filled, one
 * entry per scale index.
 */
#include "tasks/point_sheets.h"

#include "geodesy/angle_text.h"
#include "numbering/convert.h"
#include "numbering/scale_table.h"

namespace gridvane {

std::optional<Message> checkPoint(double L, double B) {
    // A negative value gets its own message first; NaN passes this test and is refused by the next
    // one, whose comparisons are false for NaN.
    if (L < 0 || B < 0)
        return Message{"经纬度为负，请重新输入！", "", MessageIcon::Critical, MessageButtons::Ok};
    // The 1:1,000,000 sheets run from 0 to 180 degrees east in columns 31 to 60 and from the
    // equator to 88 degrees north in rows A to V.
    if (!(L < 180.0 * 3600.0) || !(B < 88.0 * 3600.0))
        return Message{"经纬度错误，请重新输入！", "", MessageIcon::Critical, MessageButtons::Ok};
    return std::nullopt;
}

PointSheets locatePoint(double L, double B, EdgeRule rule) {
    PointSheets s;
    s.L = L;
    s.B = B;
    s.lonSplit = SplitLB(L);
    s.latSplit = SplitLB(B);
    SecondsToDMS(L, s.lonText, 4);
    SecondsToDMS(B, s.latText, 4);
    for (int k = 1; k <= ScaleTable::kScales; ++k) {
        std::string number = LocateSheet(L, B, k, rule);
        std::string old = "-1";
        // A "-1" from LocateSheet means no sheet, so the conversion is skipped and the old number
        // stays "-1" too.
        if (number != "-1") {
            std::string th = number;
            // Each rejected conversion's message is appended in scale order.
            if (auto msg = ConvertTH(th, old))
                s.conversionMessages.push_back(*msg);
        }
        s.newNumbers[static_cast<size_t>(k - 1)] = number;
        s.oldNumbers[static_cast<size_t>(k - 1)] = old;
    }
    return s;
}

std::string pointResultText(const PointSheets &s, SheetStyle style, bool scaleLines,
                            bool blankLines) {
    std::string out;
    out.reserve(512);
    out += "经度：" + s.lonText + kCrLf;
    out += "纬度： " + s.latText + kCrLf;
    out += std::string("包含在以下图号内：") + kCrLf;
    // With blank lines, one empty line follows the heading and another follows each scale's entry.
    if (blankLines)
        out += kCrLf;
    for (int k = 1; k <= ScaleTable::kScales; ++k) {
        const std::string &n = s.newNumbers[static_cast<size_t>(k - 1)];
        const std::string &o = s.oldNumbers[static_cast<size_t>(k - 1)];
        if (scaleLines)
            out += std::string("1：") + ScaleTable::denominatorText(k) + kCrLf;
        switch (style) {
        case SheetStyle::Pair:
            // Pair puts the new and old numbers on one line, two spaces apart.
            out += n + "  " + o;
            break;
        case SheetStyle::New:
            out += n;
            break;
        case SheetStyle::Old:
            out += o;
            break;
        }
        out += kCrLf;
        if (blankLines)
            out += kCrLf;
    }
    return out;
}

} // namespace gridvane
