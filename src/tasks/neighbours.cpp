/*
 * Finds the sheet named by a typed number and the eight sheets around it. The number is turned
 * into new numbering and placed. The points one sheet span away in each direction are then located
 * at the same scale, and each is shown in the numbering asked for.
 */
#include "tasks/neighbours.h"

#include "numbering/convert.h"
#include "numbering/locate.h"
#include "numbering/scale_table.h"
#include "numbering/sheet_reader.h"

namespace gridvane {

std::optional<Message> neighbourCells(const std::string &typed, bool newNumbering, Neighbours &out,
                                      bool largeScales) {
    std::string th = typed, result;
    Neighbours nb;
    if (largeScales && isLargeScaleNumber(typed)) {
        std::string old;
        if (auto msg = readAnySheet(th, nb.newNumber, old))
            return msg;
        newNumbering = true;
    } else {
        if (auto msg = ConvertTH(th, result))
            return msg;
        nb.newNumber = newNumberAfterConvert(th, result);
    }
    // The fourth character of the new number picks the scale, with 'A' giving 1, and the scale
    // gives the sheet spans.
    const int k = nb.newNumber[3] - 64;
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
    const bool placed = placeSheet(place, L0, B0);
    // Half a span is added so each neighbour point falls in the middle of a sheet, not on its
    // edge; if the sheet cannot be placed, every neighbour is "-1".
    const double cL = L0 + dL / 2, cB = B0 + dB / 2;
    const struct {
        NeighbourCell cell;
        int east, north;
    } order[8] = {{SW, -1, -1}, {S, 0, -1},  {SE, 1, -1}, {W, -1, 0},
                  {E, 1, 0},    {NW, -1, 1}, {N, 0, 1},   {NE, 1, 1}};
    for (const auto &o : order) {
        std::string m = placed ? LocateSheet(cL + o.east * dL, cB + o.north * dB, k) : "-1";
        nb.cells[o.cell] = shown(m);
    }
    // out is written only on success; an early return leaves it unchanged.
    out = std::move(nb);
    return std::nullopt;
}

} // namespace gridvane
