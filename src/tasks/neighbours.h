// The sheet and its eight neighbours of the same scale, as the neighbour panel shows them.
// Each neighbour is found by locating the centre of the neighbouring sheet, so neighbours across
// a 1:1,000,000 sheet or zone edge carry their own row letter and zone.
#pragma once

#include "support/message.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace gridvane {

// Cells in the order of the panel's boxes 1..9: south-west, south, south-east, west, the sheet
// itself, east, north-west, north, north-east.
enum NeighbourCell { SW = 0, S, SE, W, Centre, E, NW, N, NE };

struct Neighbours {
    std::array<std::string, 9> cells; // "-1" where there is no sheet
    std::string newNumber;            // the sheet's own new number
    // Rejections of the conversions to old numbers (a "-1" neighbour), in the order made.
    std::vector<Message> messages;
};

// The cells for the typed sheet number (either numbering), shown in the new numbering or the old
// one. Returns the rejection of the typed number, leaving `out` untouched. With `largeScales`
// (the command line) the sheets of 1:2,000, 1:1,000 and 1:500 are read too; they are shown in the
// new numbering, having no other.
std::optional<Message> neighbourCells(const std::string &typed, bool newNumbering, Neighbours &out,
                                      bool largeScales = false);

} // namespace gridvane
