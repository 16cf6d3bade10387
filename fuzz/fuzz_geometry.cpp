// The area reader: any bytes as WKB and as WKT, through gv_cover at a small scale. The reader
// and its checks must refuse what they cannot use with a geometry's code (GV_E_GEOMETRY,
// GV_E_SELF_INTERSECTION, GV_E_OUTSIDE_GRID) and a message, never GV_E_INTERNAL; never
// crash, and what they accept must give a list that can be walked to its end, every share
// between 0 and 1 and as many items as counted.
#include "fuzz_util.h"
#include "gridvane.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    for (uint32_t form : {0u, static_cast<uint32_t>(GV_WKT)}) {
        gv_error e = GV_OK;
        // 1:1,000,000 keeps the lists short for any area on the grid.
        gv_list *l = gv_cover(data, size, 1000000, form, 0, &e);
        if (!l) {
            FUZZ_CHECK(e == GV_E_GEOMETRY || e == GV_E_SELF_INTERSECTION ||
                       e == GV_E_OUTSIDE_GRID || e == GV_E_MEMORY);
            FUZZ_CHECK(std::strlen(gv_last_message()) > 0);
            continue;
        }
        FUZZ_CHECK(e == GV_OK);
        const int64_t count = gv_list_count(l);
        int64_t seen = 0;
        gv_item item;
        while (gv_list_next(l, &item)) {
            ++seen;
            FUZZ_CHECK(item.overlap >= 0 && item.overlap <= 1);
            FUZZ_CHECK(item.west < item.east && item.south < item.north);
        }
        FUZZ_CHECK(seen == count);
        gv_list_free(l);
    }
    return 0;
}
