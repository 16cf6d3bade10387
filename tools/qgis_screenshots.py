"""Screenshots of the QGIS plugin for the user guide: the Processing Toolbox with the provider
open, and the 测区分幅 dialog. Run by tools/qgis_screenshots.sh inside QGIS under Xvfb:
    qgis --code tools/qgis_screenshots.py
with GRIDVANE_SHOTS naming the folder the PNG files go to."""
import os

from qgis.PyQt.QtCore import QTimer
from qgis.PyQt.QtWidgets import QApplication, QDockWidget, QLineEdit
from qgis.utils import iface

OUT = os.environ["GRIDVANE_SHOTS"]


def toolbox():
    iface.addVectorLayer(os.path.join(os.environ["GRIDVANE_EXAMPLES"], "survey_area.geojson"),
                         "测区", "ogr")
    dock = iface.mainWindow().findChild(QDockWidget, "ProcessingToolbox")
    dock.setFloating(True)
    dock.resize(420, 230)
    dock.show()
    search = dock.findChild(QLineEdit)
    search.setText("图幅")
    QTimer.singleShot(1500, lambda: shoot_toolbox(dock))


def shoot_toolbox(dock):
    dock.grab().save(os.path.join(OUT, "qgis_toolbox.png"))
    import processing
    dialog = processing.createAlgorithmDialog("gridvane:cover", {})
    dialog.resize(820, 640)
    dialog.show()
    QTimer.singleShot(1500, lambda: shoot_dialog(dialog))


def shoot_dialog(dialog):
    dialog.grab().save(os.path.join(OUT, "qgis_cover.png"))
    QApplication.instance().exit(0)
    os._exit(0)


QTimer.singleShot(4000, toolbox)
