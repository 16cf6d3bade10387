"""The Processing provider "Gridvane 图幅" (id gridvane)."""
import os

from qgis.core import QgsProcessingProvider
from qgis.PyQt.QtGui import QIcon

from .module import gridvane


class GridvaneProvider(QgsProcessingProvider):
    def loadAlgorithms(self):  # noqa: N802 (QGIS's name)
        from . import algorithms
        for algorithm in algorithms.ALGORITHMS:
            self.addAlgorithm(algorithm())

    def id(self):
        return "gridvane"

    def name(self):
        return "Gridvane 图幅"

    def longName(self):  # noqa: N802 (QGIS's name)
        return f"Gridvane 图幅 {gridvane.__version__}"

    def versionInfo(self):  # noqa: N802 (QGIS's name)
        return gridvane.__version__

    def icon(self):
        return QIcon(os.path.join(os.path.dirname(__file__), "icon.svg"))
