/*
 * Reads the typed sheet number, finds both its new and old numbers, picks which one the report
 * shows, and computes the sheet's geometry into `out`. `out` is written only when every step
 * succeeds.
 */
#include "tasks/sheet_parameters.h"

#include "numbering/convert.h"
#include "numbering/sheet_reader.h"
#include "support/utf8.h"

namespace gridvane {

std::optional<Message> computeSheetParameters(const std::string &typed, bool showNew,
                                              const std::string &ellipsoidName, double a, double f,
                                              SheetGeometry &out, bool largeScales) {
    std::string number = typed, newNumber, oldNumber;
    // Large-scale sheets have no old number, so the reader supplies both and the new one is always
    // shown.
    if (largeScales && isLargeScaleNumber(typed)) {
        if (auto msg = readAnySheet(number, newNumber, oldNumber))
            return msg;
        showNew = true;
    } else {
        std::string other;
        if (auto msg = ConvertTH(number, other))
            return msg;
        // A second character of '-' marks the converted number as old, so the typed one was new.
        const bool typedOld = !(other.size() >= 2 && other[1] == '-');
        newNumber = typedOld ? other : number;
        oldNumber = typedOld ? number : other;
    }
    const bool typedOld = newNumber != number;

    // A new number typed in its three-character form is shown that way.
    std::string shown = showNew ? newNumber : oldNumber;
    if (showNew && !typedOld) {
        // Visible characters are counted as code points, skipping ASCII whitespace and the
        // ideographic space U+3000. A typed "J50" counts 3, so the first three characters of the
        // new number are shown.
        size_t visible = 0;
        for (char32_t c : utf8::decode(typed))
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != 0x3000)
                ++visible;
        if (visible == 3)
            shown = newNumber.substr(0, 3);
    }
    SheetGeometry g;
    if (!SheetParameters(newNumber, shown, ellipsoidName, a, f, g))
        return Message{"图号无法定位：" + newNumber, "图号错误", MessageIcon::Critical,
                       MessageButtons::Ok};
    out = std::move(g);
    return std::nullopt;
}

} // namespace gridvane
