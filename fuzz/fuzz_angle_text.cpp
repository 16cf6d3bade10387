// The angle reader and writer: any text gives a value or a rejection, never a fault.
#include "fuzz_util.h"
#include "geodesy/angle_text.h"
#include "numbering/locate.h"

#include <cmath>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    std::optional<gridvane::Message> msg;
    double v = gridvane::DMSToSeconds(text, msg);
    if (msg)
        FUZZ_CHECK(v == -999);
    std::string shown;
    gridvane::SecondsToDMS(v, shown, 4);
    double loose = 0;
    gridvane::LooseDMSToSeconds(text, loose);
    gridvane::SplitLB(v);
    gridvane::LocateTH(v, v, 5000);
    return 0;
}
