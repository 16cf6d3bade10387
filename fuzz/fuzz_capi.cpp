// The whole C interface driven with arguments taken from the input: doubles of any value
// (NaN, infinities, huge), any denominator and flags, texts of any bytes, buffers of any size
// and null pointers. No call may crash, throw or print; every failure names a known error and
// leaves a message, and every success fills its outputs with NUL-terminated text.
#include "fuzz_util.h"
#include "gridvane.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class Input {
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    template <class T> T take() {
        T v{};
        const size_t n = std::min(sizeof v, m_size - m_at);
        std::memcpy(&v, m_data + m_at, n);
        m_at += n;
        return v;
    }
    // A denominator: mostly one of the eleven, sometimes anything.
    int32_t denominator() {
        static const int32_t known[] = {1000000, 500000, 250000, 100000, 50000, 25000,
                                        10000,   5000,   2000,   1000,   500};
        const uint8_t pick = take<uint8_t>();
        return pick < 200 ? known[pick % 11] : take<int32_t>();
    }
    // A coordinate: mostly in China, sometimes any double.
    double coordinate(double low, double high) {
        const uint8_t pick = take<uint8_t>();
        if (pick < 200)
            return low + (high - low) * (take<uint16_t>() / 65535.0);
        return take<double>();
    }
    std::string text() {
        const size_t n = std::min<size_t>(take<uint8_t>() % 40, m_size - m_at);
        std::string s(reinterpret_cast<const char *>(m_data + m_at), n);
        m_at += n;
        return s;
    }
    bool done() const { return m_at >= m_size; }

private:
    const uint8_t *m_data;
    size_t m_size, m_at = 0;
};

void checkResult(gv_error e) {
    // GV_E_INTERRUPTED only comes of an interrupt check, and none is installed here.
    FUZZ_CHECK(e >= GV_OK && e < GV_E_INTERNAL && e != GV_E_INTERRUPTED);
    FUZZ_CHECK((e == GV_OK) == (gv_last_message()[0] == '\0'));
    FUZZ_CHECK(std::strcmp(gv_error_name(e), "GV_E_UNKNOWN") != 0);
}

void walk(gv_list *l, gv_error e) {
    if (!l) {
        FUZZ_CHECK(e != GV_OK);
        checkResult(e);
        return;
    }
    FUZZ_CHECK(e == GV_OK);
    // Long lists are counted, not walked to their end.
    gv_item item;
    for (int i = 0; i < 64 && gv_list_next(l, &item); ++i)
        FUZZ_CHECK(item.number && std::strlen(item.number) < GV_OLD_NUMBER_SIZE);
    // No walk fails short of memory: what it gave is the whole list so far.
    FUZZ_CHECK(gv_list_status(l) == GV_OK);
    gv_list_free(l);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    constexpr size_t kLargest = GV_OLD_NUMBER_SIZE * 8;
    while (!in.done()) {
        const uint8_t call = in.take<uint8_t>() % 16;
        const uint32_t flags = in.take<uint8_t>() % 64 == 0 ? in.take<uint32_t>()
                                                            : in.take<uint8_t>() % 4;
        const size_t room = in.take<uint8_t>() % (kLargest + 1);
        // Output buffers are heap blocks of exactly the size the call is told, so that a byte
        // written past them is an overflow AddressSanitizer reports.
        std::vector<char> block(room);
        char *out = block.data();
        gv_error e = GV_OK;
        switch (call) {
        case 0: {
            const double lon = in.coordinate(73, 135), lat = in.coordinate(18, 54);
            e = gv_locate(lon, lat, in.denominator(), flags, out, room);
            break;
        }
        case 1: {
            const size_t n = in.take<uint8_t>() % 8;
            std::vector<double> lon(n), lat(n);
            for (size_t i = 0; i < n; ++i) {
                lon[i] = in.coordinate(73, 135);
                lat[i] = in.coordinate(18, 54);
            }
            std::vector<gv_error> errors(n);
            const size_t stride = room / 8;
            std::vector<char> slots(n * stride); // the n slots and not a byte more
            e = gv_locate_many(n, lon.data(), lat.data(), in.denominator(), flags, slots.data(),
                               stride, errors.data());
            break;
        }
        case 2: {
            gv_sheet s;
            const std::string t = in.text();
            e = gv_sheet_read(t.c_str(), &s);
            if (e == GV_OK)
                FUZZ_CHECK(std::strlen(s.number) < GV_NUMBER_SIZE && s.west < s.east);
            break;
        }
        case 3: {
            const std::string t = in.text();
            e = gv_convert(t.c_str(), out, room);
            break;
        }
        case 4: {
            const std::string t = in.text();
            e = gv_parent(t.c_str(), in.denominator(), flags, out, room);
            break;
        }
        case 5: {
            const std::string t = in.text();
            e = gv_neighbours(t.c_str(), flags, out, room / 8);
            break;
        }
        case 6: {
            const double w = in.coordinate(73, 135), s = in.coordinate(18, 54);
            const double east = w + in.coordinate(0, 0.2), north = s + in.coordinate(0, 0.2);
            gv_list *l = gv_region(w, s, east, north, in.denominator(), flags, &e);
            walk(l, e);
            continue;
        }
        case 7: {
            const std::string t = in.text();
            gv_list *l = gv_contained(t.c_str(), in.denominator(), flags, &e);
            walk(l, e);
            continue;
        }
        case 8: {
            const std::string g = in.text();
            gv_list *l = gv_cover(g.data(), g.size(), in.denominator(), flags << 2,
                                  in.coordinate(0, 1), &e);
            walk(l, e);
            continue;
        }
        case 9: {
            gv_ellipsoid el;
            const std::string t = in.text();
            e = gv_ellipsoid_find(t.c_str(), &el);
            break;
        }
        case 12:
            e = gv_column_name(in.denominator(), flags, out, room);
            break;
        case 13: {
            gv_index_row r;
            const std::string t = in.text();
            e = gv_index_row_of(t.c_str(), in.coordinate(-0.5, 1.5), &r);
            if (e == GV_OK)
                FUZZ_CHECK(r.overlap >= 0 && r.overlap <= 1 && r.west < r.east &&
                           std::strlen(r.relation) > 0);
            break;
        }
        case 14: {
            uint32_t modeFlags = 0;
            const std::string t = in.text();
            e = gv_cover_mode(t.c_str(), &modeFlags);
            break;
        }
        case 15: {
            // An area read once, covered at two scales.
            const std::string g = in.text();
            gv_area *area = gv_area_read(g.data(), g.size(), flags & 4u, &e);
            if (!area) {
                checkResult(e);
                continue;
            }
            for (int i = 0; i < 2; ++i) {
                gv_list *l = gv_cover_area(area, in.denominator(), (flags & 3u) << 3,
                                           in.coordinate(0, 1), &e);
                walk(l, e);
            }
            gv_area_free(area);
            continue;
        }
        default: {
            gv_ellipsoid el{in.coordinate(6.3e6, 6.4e6), in.coordinate(0, 0.01)};
            double a = 0, b = 0, c = 0;
            const double cm = in.coordinate(72, 136);
            if (call == 10)
                e = gv_gk_forward(&el, cm, in.coordinate(73, 135), in.coordinate(18, 54), &a, &b,
                                  &c);
            else
                e = gv_gk_inverse(&el, cm, in.coordinate(2e6, 6e6), in.coordinate(2e5, 8e5), &a,
                                  &b, &c);
            break;
        }
        }
        checkResult(e);
        if (e == GV_OK && (call == 0 || call == 3 || call == 4 || call == 5) && room > 0)
            FUZZ_CHECK(std::memchr(out, '\0', room) != nullptr);
    }
    return 0;
}
