#include "tasks/neighbours.h"

#include "numbering/convert.h"
#include "numbering/locate.h"
#include "numbering/scale_table.h"

namespace gridvane {

std::optional<Message> neighbourCells(const std::string &typed, bool newNumbering,
                                      Neighbours &out) {
    std::string th = typed, result;
    if (auto msg = ConvertTH(th, result))
        return msg;
    Neighbours nb;
    nb.newNumber = newNumberAfterConvert(th, result);
    const int k = nb.newNumber[3] - 64;
    const long long D = ScaleTable::denominator(k);
    const double dL = ScaleTable::lonSpan(k), dB = ScaleTable::latSpan(k);

    auto shown = [&](const std::string &number) {
        if (newNumbering)
            return number;
        std::string t = number, old;
        if (auto msg = ConvertTH(t, old))
            nb.messages.push_back(*msg);
        return old;
    };
    nb.cells[Centre] = shown(nb.newNumber);

    std::string place = nb.newNumber;
    double L0 = 0, B0 = 0;
    const bool placed = NewMap(place, L0, B0);
    const double cL = L0 + dL / 2, cB = B0 + dB / 2;
    const struct {
        NeighbourCell cell;
        int east, north;
    } order[8] = {{SW, -1, -1}, {S, 0, -1},  {SE, 1, -1}, {W, -1, 0},
                  {E, 1, 0},    {NW, -1, 1}, {N, 0, 1},   {NE, 1, 1}};
    for (const auto &o : order) {
        std::string m = placed ? LocateTH(cL + o.east * dL, cB + o.north * dB, D) : "-1";
        nb.cells[o.cell] = shown(m);
    }
    out = std::move(nb);
    return std::nullopt;
}

} // namespace gridvane
