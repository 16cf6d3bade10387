// The sheet-number reader and the new/old conversion: any text is read without fault, and what
// an accepted number converts to converts back and forth to the same pair of numbers.
#include "fuzz_util.h"
#include "numbering/convert.h"
#include "numbering/locate.h"
#include "numbering/scale_table.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using gridvane::ConvertTH;
    // The command line's reading of every scale: an accepted number places and locates back.
    {
        std::string any(reinterpret_cast<const char *>(data), size), newNumber, old;
        if (!gridvane::readAnySheet(any, newNumber, old)) {
            std::string placed = newNumber;
            double L = 0, B = 0;
            FUZZ_CHECK(gridvane::placeSheet(placed, L, B));
            const int k = *gridvane::ScaleTable::indexOfAnyLetter(newNumber[3]);
            FUZZ_CHECK(gridvane::LocateSheet(L + gridvane::ScaleTable::lonSpan(k) / 2,
                                             B + gridvane::ScaleTable::latSpan(k) / 2,
                                             k) == newNumber);
        }
    }
    std::string th(reinterpret_cast<const char *>(data), size), first;
    if (ConvertTH(th, first))
        return 0;
    FUZZ_CHECK(first != "-1");
    // The result is in the other numbering and canonical: two more conversions come back to it.
    std::string a = first, second;
    FUZZ_CHECK(!ConvertTH(a, second));
    std::string b = second, third;
    FUZZ_CHECK(!ConvertTH(b, third));
    FUZZ_CHECK(third == first);
    FUZZ_CHECK((first.find('-') == std::string::npos) != (second.find('-') == std::string::npos));
    return 0;
}
