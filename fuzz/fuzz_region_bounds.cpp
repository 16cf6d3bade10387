// The region and contained-sheet lists: any corners (NaN, infinities, huge values) and any sheet
// number and scale are refused or listed without fault, and every walk that starts ends.
#include "fuzz_util.h"
#include "numbering/convert.h"
#include "numbering/scale_table.h"
#include "tasks/sheet_lists.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
struct Counting : gridvane::SheetSink {
    long long n = 0;
    void sheet(std::string_view, double, double) override { ++n; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace gridvane;
    if (size < 2)
        return 0;
    const int k = 1 + data[0] % ScaleTable::kAllScales;
    const bool old = data[1] & 1;
    data += 2;
    size -= 2;
    const uint8_t *p = data;
    size_t left = size;
    double ldL = fuzz::takeDouble(p, left), ldB = fuzz::takeDouble(p, left);
    double ruL = fuzz::takeDouble(p, left), ruB = fuzz::takeDouble(p, left);
    WalkOptions wo;
    wo.oldNumbers = old;
    if (!checkRegion(ldL, ldB, ruL, ruB)) {
        SheetWalk w = regionWalk(ldL, ldB, ruL, ruB, k);
        regionHeader(ldL, ldB, ruL, ruB, k);
        if (w.estimate <= 2000) {
            // What the walk lists is bounded by the rows and columns of its estimate, each at
            // least one: the first row and column are listed in any case, also where the upper
            // bound lies within the rounding below the first sheet's edge (estimate 0).
            const double rows = std::floor((ruB - w.B0) / ScaleTable::latSpan(k)) + 1;
            const double columns = std::floor((ruL - w.L0) / ScaleTable::lonSpan(k)) + 1;
            Counting c;
            walkSheets(w, wo, c);
            FUZZ_CHECK(static_cast<double>(c.n) <= std::max(rows, 1.0) * std::max(columns, 1.0));
        }
    }
    // The rest of the input as a sheet number.
    std::string th(reinterpret_cast<const char *>(p), left), result;
    std::string newNumber, oldNumber;
    if (!readAnySheet(th, newNumber, oldNumber)) {
        const std::string &number = newNumber;
        if (auto w = containedWalk(number, k); w && w->estimate <= 4000) {
            Counting c;
            walkSheets(*w, wo, c);
        }
    }
    return 0;
}
