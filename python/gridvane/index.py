"""The columns of a sheet index (接图表), as gridvane-cli writes them for cover, region and
contained: new old scale west south east north row col map1m zone6 zone3 relation overlap, and
the eight neighbours nw n ne w e sw s se.

row and col are the sheet's row and column inside its 1:1,000,000 sheet (0 for that sheet
itself), map1m is the 1:1,000,000 sheet, zone6 and zone3 are the 6° and 3° zones of the sheet's
centre, relation is "inside" when the whole sheet lies in the area and "partial" otherwise, and
overlap is the share of the sheet's area (in degrees) inside it.
"""
import math

import gridvane

COLUMNS = ("new", "old", "scale", "west", "south", "east", "north", "row", "col", "map1m",
           "zone6", "zone3", "relation", "overlap")
NEIGHBOURS = ("nw", "n", "ne", "w", "e", "sw", "s", "se")


def _digits(number, start, count):
    part = number[start:start + count]
    return int(part) if len(part) == count and part.isdigit() else 0


def row_col(number):
    """The row and column digits of a new number: three each in ten characters, four each in
    twelve (1:2,000 and larger); (0, 0) for a 1:1,000,000 sheet."""
    width = 4 if len(number) == 12 else 3
    return _digits(number, 4, width), _digits(number, 4 + width, width)


def zone6(west, east):
    """The 6° zone of the centre of a sheet."""
    return math.floor((west + east) / 2 / 6) + 1


def zone3(west, east):
    """The 3° zone of the centre of a sheet (the eastern one when the centre is on a zone edge)."""
    return math.floor(((west + east) / 2 - 1.5) / 3) + 1


def relation(overlap):
    # The library reports a sheet inside with a share of exactly 1.
    return "inside" if overlap >= 1 else "partial"


def rows(numbers, overlaps=None, neighbours=False):
    """One dict a sheet with the index columns (and the neighbours when asked); overlaps default
    to 1. The old number is None at 1:2,000 and larger, a neighbour None beyond the grid."""
    numbers = [str(n) for n in numbers]
    if not numbers:
        return []
    edges = gridvane.bounds(numbers)
    scales = gridvane.scale_of(numbers)
    old = gridvane.convert(numbers, errors="coerce")
    out = []
    for i, number in enumerate(numbers):
        west, south, east, north = (float(v) for v in edges[i])
        share = 1.0 if overlaps is None else float(overlaps[i])
        r, c = row_col(number)
        row = {"new": number, "old": str(old[i]) or None, "scale": int(scales[i]),
               "west": west, "south": south, "east": east, "north": north, "row": r, "col": c,
               "map1m": number[:3], "zone6": zone6(west, east), "zone3": zone3(west, east),
               "relation": relation(share), "overlap": share}
        if neighbours:
            row.update(gridvane.neighbours(number))
        out.append(row)
    return out
