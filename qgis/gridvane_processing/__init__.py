"""Gridvane for QGIS: a Processing provider for sheet-number fields and sheet indexes (接图表) of
China's national basic-scale topographic maps."""


def classFactory(iface):  # noqa: N802 (QGIS's name)
    from .plugin import GridvanePlugin
    return GridvanePlugin(iface)
