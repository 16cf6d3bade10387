"""The gridvane Python module: the one installed for this Python (the python3-gridvane package,
or pip), else the copy a plugin zip carries in its ext folder."""
import os
import sys

try:
    import gridvane
except ImportError:
    sys.path.insert(0, os.path.join(os.path.dirname(__file__), "ext"))
    import gridvane

import gridvane.index  # noqa: E402,F401 (the sheet-index columns)

__all__ = ["gridvane"]
