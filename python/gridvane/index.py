"""The columns of a sheet index (接图表), as gridvane-cli writes them for cover, region and
contained: new old scale west south east north row col map1m zone6 zone3 relation overlap, and
the eight neighbours nw n ne w e sw s se. Every value is the library's (gv_index_row_of).

row and col are the number's row and column digits inside its 1:1,000,000 sheet, map1m is the
1:1,000,000 sheet, zone6 and zone3 are the 6° and 3° zones of the sheet's centre, relation is
"inside" when the whole sheet lies in the area and "partial" otherwise, and overlap is the share
of the sheet's area (in degrees) inside it (exactly 1 inside).
"""
import gridvane
from gridvane import _gridvane

COLUMNS = _gridvane.index_columns()
NEIGHBOURS = ("nw", "n", "ne", "w", "e", "sw", "s", "se")


def rows(numbers, overlaps=None, neighbours=False):
    """One dict a sheet with the index columns (and the neighbours when asked); overlaps default
    to 1. The old number is None at 1:2,000 and larger, a neighbour None beyond the grid."""
    out = []
    for i, number in enumerate(str(n) for n in numbers):
        share = 1.0 if overlaps is None else float(overlaps[i])
        row = dict(zip(COLUMNS, _gridvane.index_row(number, share)))
        if neighbours:
            row.update(gridvane.neighbours(number))
        out.append(row)
    return out
