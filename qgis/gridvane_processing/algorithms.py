"""The provider's algorithms: sheet fields for points, the sheet index of an area, of a
rectangle and of a sheet, and new/old number conversion.

Sheets are computed by the gridvane module (the library the command line and the window use) in
longitude and latitude. A layer in a projected CRS is taken in its own geographic CRS, turned by
QGIS; the sheets come out in that geographic CRS (EPSG:4490 when the input has none).
"""
import math

import numpy as np
from qgis.core import (
    NULL,
    QgsCoordinateReferenceSystem,
    QgsCoordinateTransform,
    QgsFeature,
    QgsFeatureRequest,
    QgsFeatureSink,
    QgsField,
    QgsFields,
    QgsGeometry,
    QgsPoint,
    QgsPointXY,
    QgsProcessing,
    QgsProcessingAlgorithm,
    QgsProcessingException,
    QgsProcessingFeatureSource,
    QgsProcessingParameterBoolean,
    QgsProcessingParameterEnum,
    QgsProcessingParameterExtent,
    QgsProcessingParameterFeatureSink,
    QgsProcessingParameterFeatureSource,
    QgsProcessingParameterField,
    QgsProcessingParameterNumber,
    QgsProcessingParameterString,
    QgsVertexId,
    QgsWkbTypes,
)
from qgis.PyQt.QtCore import QVariant

from .module import gridvane

SCALES = gridvane.SCALES
SCALE_LABELS = tuple(gridvane.scale_name(s) for s in SCALES)
SCALE_OPTIONS = [f"{label}（{denominator}）" for label, denominator in zip(SCALE_LABELS, SCALES)]
MODES = ("intersects", "within", "centre")
MODE_OPTIONS = ["相交（图幅与测区内部相交；只接触边或角不算）", "完全在内（图幅完全在测区内）",
                "中心在内（图幅中心在测区内）"]
# The geographic CRS whose ellipsoid a buffer is computed on; any other is taken as CGCS2000.
ELLIPSOIDS = {"EPSG:4490": "CGCS2000", "EPSG:4214": "Beijing1954", "EPSG:4610": "Xian1980",
              "EPSG:4326": "WGS84"}
BATCH = 4096
# Features are read as they are: the sheets of a point or an area do not need a valid geometry
# check first, and a ring that crosses itself gets the library's own message.
READ_AS_IS = QgsProcessingFeatureSource.FlagSkipGeometryValidityChecks


def require_known_crs(source):
    """A layer without a CRS is taken for longitude and latitude, as the command line takes a
    file that names none; but coordinates beyond ±180°/±90° are no longitude and latitude, and
    the user is told to name the CRS (as the command line says for --s-crs) instead of every
    feature failing on its own."""
    if source.sourceCrs().isValid():
        return
    box = source.sourceExtent()
    if box.isNull():
        return
    if -180 <= box.xMinimum() and box.xMaximum() <= 180 and -90 <= box.yMinimum() and \
            box.yMaximum() <= 90:
        return
    raise QgsProcessingException(
        "图层没有写明坐标系，坐标也不是经纬度；请在图层属性里指明坐标系（或先用“指定投影”）")


def geographic_crs(crs):
    """The geographic CRS sheets are computed in for a layer's CRS: the CRS itself when it is
    geographic, its own datum's otherwise, EPSG:4490 when it has none."""
    if not crs.isValid():
        return QgsCoordinateReferenceSystem("EPSG:4490")
    if crs.isGeographic():
        return crs
    geographic = QgsCoordinateReferenceSystem(crs.geographicCrsAuthId()) \
        if crs.geographicCrsAuthId() else crs.toGeographicCrs()
    if not geographic.isValid():
        raise QgsProcessingException(f"坐标系 {crs.description()} 没有大地坐标系，算不出经纬度")
    return geographic


def index_fields(feature_column=False, neighbours=False):
    """The fields of a sheet index, named and typed as the command line writes them."""
    fields = QgsFields()
    types = {"scale": QVariant.Int, "row": QVariant.Int, "col": QVariant.Int,
             "zone6": QVariant.Int, "zone3": QVariant.Int, "west": QVariant.Double,
             "south": QVariant.Double, "east": QVariant.Double, "north": QVariant.Double,
             "overlap": QVariant.Double}
    names = list(gridvane.index.COLUMNS)
    if feature_column:
        names.append("feature")
    if neighbours:
        names.extend(gridvane.index.NEIGHBOURS)
    for name in names:
        kind = types.get(name, QVariant.String)
        field = QgsField(name, kind)
        if kind == QVariant.Double:
            field.setPrecision(17)
        fields.append(field)
    return fields


def box(west, south, east, north):
    """A sheet as a polygon, its ring counter-clockwise from the south-west corner."""
    ring = [QgsPointXY(west, south), QgsPointXY(east, south), QgsPointXY(east, north),
            QgsPointXY(west, north), QgsPointXY(west, south)]
    return QgsGeometry.fromPolygonXY([ring])


def write_index(sink, fields, rows, feedback, feature=None, progress=(0, 100)):
    """The rows of gridvane.index.rows as polygons into a sink."""
    batch = []
    total = max(len(rows), 1)
    for i, row in enumerate(rows):
        if feedback.isCanceled():
            return False
        f = QgsFeature(fields)
        values = [row.get(name) for name in fields.names()]
        if feature is not None:
            values[fields.indexOf("feature")] = feature
        f.setAttributes([NULL if v is None else v for v in values])
        f.setGeometry(box(row["west"], row["south"], row["east"], row["north"]))
        batch.append(f)
        if len(batch) == BATCH:
            sink.addFeatures(batch, QgsFeatureSink.FastInsert)
            batch = []
            feedback.setProgress(progress[0] + (progress[1] - progress[0]) * (i + 1) / total)
    if batch:
        sink.addFeatures(batch, QgsFeatureSink.FastInsert)
    return True


class Algorithm(QgsProcessingAlgorithm):
    """What the five share: their group, the help, new instances."""

    def group(self):
        return ""

    def groupId(self):  # noqa: N802 (QGIS's name)
        return ""

    def createInstance(self):  # noqa: N802 (QGIS's name)
        return type(self)()

    def helpUrl(self):  # noqa: N802 (QGIS's name)
        return ""

    def shortHelpString(self):  # noqa: N802 (QGIS's name)
        return self.HELP

    def scale_at(self, parameters, name, context):
        return SCALES[self.parameterAsEnum(parameters, name, context)]

    def source_at(self, parameters, context):
        source = self.parameterAsSource(parameters, "INPUT", context)
        if source is None:
            raise QgsProcessingException(self.invalidSourceError(parameters, "INPUT"))
        return source

    def sink_at(self, parameters, context, fields, wkb_type, crs):
        sink, dest_id = self.parameterAsSink(parameters, "OUTPUT", context, fields, wkb_type,
                                             crs)
        if sink is None:
            raise QgsProcessingException(self.invalidSinkError(parameters, "OUTPUT"))
        return sink, dest_id

    def sheets_out(self, parameters, context, feedback, rows, crs, note):
        """A list of sheets (gridvane.index.rows) as the polygon layer OUTPUT."""
        fields = index_fields()
        sink, dest_id = self.sink_at(parameters, context, fields, QgsWkbTypes.Polygon, crs)
        if not write_index(sink, fields, rows, feedback):
            return {}
        feedback.pushInfo(note)
        return {"OUTPUT": dest_id}


class AddSheets(Algorithm):
    INPUT, SCALES, OLD, RULE, OUTPUT = "INPUT", "SCALES", "OLD", "RULE", "OUTPUT"
    HELP = (
        "给点图层的每个点加上所在图幅的图号，每个比例尺一个字段：sheet_50000 等"
        "（旧图号为 old_50000）；输出为 Shapefile 时用短字段名 S50000（旧图号 O50000），"
        "10 个字符内不重名。\n\n"
        "投影坐标系的点先由 QGIS 换算为其自身大地坐标系的经纬度。点在图幅西、南边上或其东、"
        "北即属该图幅（按精确值）；“窗口规则”先把点取整到秒。\n\n"
        "定不了图幅的点（超出范围、没有几何、多点）其字段为空，并在日志中逐个说明，其余照常"
        "计算。1：2000、1：1000、1：500 没有旧图号。")

    def name(self):
        return "addsheets"

    def displayName(self):  # noqa: N802 (QGIS's name)
        return "添加图幅号字段"

    def initAlgorithm(self, config=None):  # noqa: N802 (QGIS's name)
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.INPUT, "点图层", [QgsProcessing.TypeVectorPoint]))
        self.addParameter(QgsProcessingParameterEnum(
            self.SCALES, "比例尺", options=SCALE_OPTIONS, allowMultiple=True, defaultValue=[4]))
        self.addParameter(QgsProcessingParameterBoolean(self.OLD, "旧图号", defaultValue=False))
        self.addParameter(QgsProcessingParameterEnum(
            self.RULE, "规则", options=["精确（点在图幅西、南边上即属该图幅）",
                                       "窗口规则（先取整到秒）"], defaultValue=0))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, "加了图幅号的点", QgsProcessing.TypeVectorPoint))

    @staticmethod
    def to_degrees(transform, lon, lat, why):
        """Points of a projected layer in its geographic CRS, by QGIS (PROJ)."""
        for i, (x, y) in enumerate(zip(lon, lat)):
            if math.isnan(x):
                continue
            try:
                p = transform.transform(QgsPointXY(x, y))
                lon[i], lat[i] = p.x(), p.y()
            except Exception as e:  # QgsCsException: outside the CRS's area of use
                why[i] = f"换算不了经纬度（{e}）"
                lon[i] = lat[i] = math.nan
        return lon, lat

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802 (QGIS's name)
        source = self.source_at(parameters, context)
        picked = self.parameterAsEnums(parameters, self.SCALES, context)
        if not picked:
            raise QgsProcessingException("至少选一个比例尺")
        scales = [SCALES[i] for i in sorted(set(picked))]
        old = self.parameterAsBoolean(parameters, self.OLD, context)
        window_rule = self.parameterAsEnum(parameters, self.RULE, context) == 1
        if old:
            for s in scales:  # no old numbers at 1:2,000 and larger: the library's word
                try:
                    gridvane.locate(116.0, 39.0, s, old=True)
                except ValueError as e:
                    raise QgsProcessingException(str(e))
        destination = self.parameterAsOutputLayer(parameters, self.OUTPUT, context)
        short = str(destination).lower().endswith(".shp")
        fields = QgsFields(source.fields())
        for s in scales:
            name = gridvane.column_name(s, old=old, short=short)
            if fields.indexOf(name) >= 0:
                raise QgsProcessingException(f"图层已有字段 {name}")
            fields.append(QgsField(name, QVariant.String, len=15 if old else 12))
        sink, dest_id = self.sink_at(parameters, context, fields, source.wkbType(),
                                     source.sourceCrs())

        # Points only: a line or an area lies in many sheets (the cover algorithm lists them).
        kind = QgsWkbTypes.geometryType(source.wkbType())
        if kind != QgsWkbTypes.PointGeometry:
            what = {QgsWkbTypes.LineGeometry: "线", QgsWkbTypes.PolygonGeometry: "面"}.get(
                kind, "无几何")
            raise QgsProcessingException(
                f"只能是点图层，这是{what}图层；面的图幅用“测区分幅”，或先用“面内点”取点")
        # The points in longitude and latitude, read first so that each scale is one call.
        require_known_crs(source)
        crs = source.sourceCrs()
        transform = None
        if crs.isValid() and not crs.isGeographic():
            transform = QgsCoordinateTransform(crs, geographic_crs(crs),
                                               context.transformContext())
        count = source.featureCount()
        multi = QgsWkbTypes.isMultiType(source.wkbType())
        features, lon, lat, why = [], [], [], {}
        for f in source.getFeatures(QgsFeatureRequest(), READ_AS_IS):
            if count and len(features) % BATCH == 0:
                if feedback.isCanceled():
                    return {}
                feedback.setProgress(40 * len(features) / count)
            geometry = f.geometry()
            if geometry.isEmpty():  # also a feature without geometry
                why[len(features)] = "没有几何"
                point = None
            elif not multi:
                point = geometry.asPoint()
            else:
                point = geometry.constGet()
                if not geometry.isMultipart():
                    pass
                elif point.numGeometries() != 1:
                    why[len(features)] = f"是 {point.numGeometries()} 个点的多点"
                    point = None
                else:
                    point = point.geometryN(0)
            features.append(f)
            if point is None:
                lon.append(math.nan)
                lat.append(math.nan)
            else:
                lon.append(point.x())
                lat.append(point.y())
        if transform is not None:
            lon, lat = self.to_degrees(transform, lon, lat, why)

        x, y = np.asarray(lon, dtype=np.float64), np.asarray(lat, dtype=np.float64)
        columns = [gridvane.locate(x, y, s, old=old, window_rule=window_rule, errors="coerce")
                   for s in scales]
        for i in np.flatnonzero(columns[0] == ""):
            i = int(i)
            if i not in why:
                try:
                    gridvane.locate(float(x[i]), float(y[i]), scales[0], old=old,
                                    window_rule=window_rule)
                    why[i] = "定不了图幅"
                except ValueError as e:
                    why[i] = str(e)
        for i in sorted(why):
            feedback.reportError(f"要素 {features[i].id()}：{why[i]}，图号留空")
        feedback.setProgress(50)

        sheets = list(zip(*(c.tolist() for c in columns)))
        for start in range(0, len(features), BATCH):
            if feedback.isCanceled():
                return {}
            batch = features[start:start + BATCH]
            for f, cells in zip(batch, sheets[start:start + BATCH]):
                f.setAttributes(f.attributes() + [c or NULL for c in cells])
            sink.addFeatures(batch, QgsFeatureSink.FastInsert)
            feedback.setProgress(50 + 50 * (start + len(batch)) / len(features))
        feedback.pushInfo(f"{len(features)} 个点，{len(why)} 个定不了图幅")
        return {self.OUTPUT: dest_id}


class Cover(Algorithm):
    INPUT, SCALE, MODE, MIN_OVERLAP, BUFFER = "INPUT", "SCALE", "MODE", "MIN_OVERLAP", "BUFFER"
    EACH, ID_FIELD, NEIGHBOURS, OUTPUT = "EACH", "ID_FIELD", "NEIGHBOURS", "OUTPUT"
    HELP = (
        "列出覆盖测区的图幅（测区分幅），得到图幅的面图层（接图表）：new、old（新、旧图号）、"
        "scale、west、south、east、north（图廓经纬度）、row、col（在 1：100 万图幅中的行列号）、"
        "map1m（1：100 万图号）、zone6、zone3（图幅中心的 6°、3° 带号）、relation（inside 完全"
        "在内，partial 部分在内）、overlap（落在测区内的面积比例），以及相邻八幅的图号 nw n ne "
        "w e sw s se。\n\n"
        "测区为面图层（可有洞；只取选中的要素时在输入旁勾选）；投影坐标系先换算为其自身大地"
        "坐标系的经纬度，边按经纬度取直线。多个要素时列出它们之并的图幅，“逐个要素”则每个要素"
        "各列一遍，加 feature 字段（要素的 id，或指明的字段）。\n\n"
        "加宽（米）在测区中心所在 3° 带的高斯-克吕格投影中算，负数向内收缩；加宽后线、点也可"
        "作测区。最小面积比例去掉落在测区内的面积不到此比例的细碎图幅。")

    def name(self):
        return "cover"

    def displayName(self):  # noqa: N802 (QGIS's name)
        return "测区分幅"

    def initAlgorithm(self, config=None):  # noqa: N802 (QGIS's name)
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.INPUT, "测区", [QgsProcessing.TypeVectorAnyGeometry]))
        # Several scales at once, as the command line's --scale 10000,50000: the rows of each
        # area scale by scale, in the order chosen.
        self.addParameter(QgsProcessingParameterEnum(
            self.SCALE, "比例尺", options=SCALE_OPTIONS, allowMultiple=True, defaultValue=[6]))
        self.addParameter(QgsProcessingParameterEnum(
            self.MODE, "方式", options=MODE_OPTIONS, defaultValue=0))
        self.addParameter(QgsProcessingParameterNumber(
            self.MIN_OVERLAP, "最小面积比例（0 到 1）", QgsProcessingParameterNumber.Double,
            defaultValue=0.0, minValue=0.0, maxValue=1.0))
        self.addParameter(QgsProcessingParameterNumber(
            self.BUFFER, "加宽（米）", QgsProcessingParameterNumber.Double, defaultValue=0.0,
            minValue=-1000000.0, maxValue=1000000.0))
        self.addParameter(QgsProcessingParameterBoolean(self.EACH, "逐个要素", defaultValue=False))
        self.addParameter(QgsProcessingParameterField(
            self.ID_FIELD, "要素的 id 字段（逐个要素时）", parentLayerParameterName=self.INPUT,
            optional=True))
        self.addParameter(QgsProcessingParameterBoolean(
            self.NEIGHBOURS, "相邻八幅的图号（接图表）", defaultValue=True))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, "图幅", QgsProcessing.TypeVectorPolygon))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802 (QGIS's name)
        source = self.source_at(parameters, context)
        scales = [SCALES[i] for i in self.parameterAsEnums(parameters, self.SCALE, context)]
        if not scales:
            raise QgsProcessingException("请选择比例尺")
        mode = MODES[self.parameterAsEnum(parameters, self.MODE, context)]
        min_overlap = self.parameterAsDouble(parameters, self.MIN_OVERLAP, context)
        buffer = self.parameterAsDouble(parameters, self.BUFFER, context)
        each = self.parameterAsBoolean(parameters, self.EACH, context)
        id_field = self.parameterAsString(parameters, self.ID_FIELD, context)
        neighbours = self.parameterAsBoolean(parameters, self.NEIGHBOURS, context)

        require_known_crs(source)
        crs = geographic_crs(source.sourceCrs())
        transform = None
        if source.sourceCrs().isValid() and source.sourceCrs() != crs:
            transform = QgsCoordinateTransform(source.sourceCrs(), crs,
                                               context.transformContext())
        id_index = source.fields().lookupField(id_field) if id_field else -1
        areas = []
        for f in source.getFeatures(QgsFeatureRequest(), READ_AS_IS):
            if feedback.isCanceled():
                return {}
            geometry = QgsGeometry(f.geometry())
            if geometry.isNull() or geometry.isEmpty():
                feedback.reportError(f"要素 {f.id()}：没有几何，略过")
                continue
            if transform is not None:
                geometry.transform(transform)
            if buffer == 0 and geometry.type() != QgsWkbTypes.PolygonGeometry:
                kind = "点" if geometry.type() == QgsWkbTypes.PointGeometry else "线"
                feedback.reportError(f"要素 {f.id()}：是{kind}，不是面（加宽后可用），略过")
                continue
            label = f.attribute(id_index) if id_index >= 0 else f.id()
            areas.append(("" if label in (None, NULL) else str(label), geometry))
        if not areas:
            raise QgsProcessingException("测区里没有可用的面")
        if buffer != 0:
            areas = widen(areas, buffer, ELLIPSOIDS.get(crs.authid(), "CGCS2000"))
        if not each:
            united = QgsGeometry.unaryUnion([g for _, g in areas])
            if united.isNull() or united.isEmpty():
                raise QgsProcessingException("测区之并是空的")
            areas = [("", united)]

        fields = index_fields(feature_column=each, neighbours=neighbours)
        sink, dest_id = self.sink_at(parameters, context, fields, QgsWkbTypes.Polygon, crs)
        totals, failures = {s: 0 for s in scales}, []
        jobs = [(label, geometry, scale) for label, geometry in areas for scale in scales]
        for k, (label, geometry, scale) in enumerate(jobs):
            try:
                pairs = gridvane.cover(bytes(geometry.asWkb()), scale, mode=mode,
                                       min_overlap=min_overlap)
            except ValueError as e:
                where = f"要素 {label}" if each else "测区"
                failures.append(f"{where}，1：{scale}：{e}")
                feedback.reportError(failures[-1])
                continue
            rows = gridvane.index.rows([n for n, _ in pairs], [o for _, o in pairs], neighbours)
            span = (100 * k / len(jobs), 100 * (k + 1) / len(jobs))
            if not write_index(sink, fields, rows, feedback, label if each else None, span):
                return {}
            totals[scale] += len(rows)
        if len(failures) == len(jobs):
            # Nothing could be covered: a failure, not an empty success.
            raise QgsProcessingException(failures[0])
        for scale in scales:
            feedback.pushInfo(f"1：{scale} 图幅 {totals[scale]} 幅")
        return {self.OUTPUT: dest_id}


def _round_half_away(value):
    return math.copysign(math.floor(abs(value) + 0.5), value)


def widen(areas, metres, ellipsoid):
    """Each geometry widened by so many metres in the Gauss-Krueger projection of the 3° zone
    holding the centre of all of them (the library's own projection, GEOS's buffer with 16
    segments a quarter circle), back in degrees."""
    boxes = [g.boundingBox() for _, g in areas]
    west = min(b.xMinimum() for b in boxes)
    east = max(b.xMaximum() for b in boxes)
    meridian = 3.0 * _round_half_away((west + east) / 2 / 3.0)

    def through(geometry, function):
        abstract = geometry.constGet().clone()
        ids, xs, ys = [], [], []
        for vid, point in _vertices(abstract):
            ids.append(vid)
            xs.append(point.x())
            ys.append(point.y())
        u, v = function(np.asarray(xs), np.asarray(ys))
        for vid, a, b in zip(ids, u, v):
            abstract.moveVertex(vid, _point(a, b))
        return QgsGeometry(abstract)

    def to_plane(lon, lat):
        x, y, _ = gridvane.gk_forward(lon, lat, meridian, ellipsoid)
        return y, x

    def to_degrees(east_, north_):
        lon, lat, _ = gridvane.gk_inverse(north_, east_, meridian, ellipsoid)
        return lon, lat

    out = []
    for label, geometry in areas:
        plane = through(geometry, to_plane)
        wide = plane.buffer(metres, 16)
        if wide.isNull() or wide.isEmpty():
            raise QgsProcessingException(f"要素 {label} 加宽（{metres:g} 米）后是空的")
        out.append((label, through(wide, to_degrees)))
    return out


def _vertices(abstract):
    vid = QgsVertexId()
    while True:
        found, point = abstract.nextVertex(vid)
        if not found:
            return
        yield QgsVertexId(vid.part, vid.ring, vid.vertex), point


def _point(x, y):
    return QgsPoint(float(x), float(y))


class Region(Algorithm):
    EXTENT, SCALE, OUTPUT = "EXTENT", "SCALE", "OUTPUT"
    HELP = (
        "列出一个矩形范围内的图幅（与“矩形区域”页、gridvane-cli region 相同），得到图幅的面"
        "图层，字段同“测区分幅”（不含相邻图幅）：relation 为图幅完全在范围内（inside）或部分"
        "在内（partial），overlap 为落在范围内的面积比例。\n\n"
        "范围按其坐标系换算为 EPSG:4490 的经纬度。")

    def name(self):
        return "region"

    def displayName(self):  # noqa: N802 (QGIS's name)
        return "矩形区域图幅"

    def initAlgorithm(self, config=None):  # noqa: N802 (QGIS's name)
        self.addParameter(QgsProcessingParameterExtent(self.EXTENT, "范围"))
        self.addParameter(QgsProcessingParameterEnum(
            self.SCALE, "比例尺", options=SCALE_OPTIONS, defaultValue=4))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, "图幅", QgsProcessing.TypeVectorPolygon))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802 (QGIS's name)
        crs = QgsCoordinateReferenceSystem("EPSG:4490")
        extent = self.parameterAsExtent(parameters, self.EXTENT, context, crs)
        scale = self.scale_at(parameters, self.SCALE, context)
        west, south, east, north = (extent.xMinimum(), extent.yMinimum(), extent.xMaximum(),
                                    extent.yMaximum())
        try:
            pairs = gridvane.region(west, south, east, north, scale, with_overlap=True)
        except ValueError as e:
            raise QgsProcessingException(str(e))
        rows = gridvane.index.rows([n for n, _ in pairs], [o for _, o in pairs])
        return self.sheets_out(parameters, context, feedback, rows, crs,
                               f"1：{scale} 图幅 {len(rows)} 幅")


class Contained(Algorithm):
    SHEET, SCALE, OUTPUT = "SHEET", "SCALE", "OUTPUT"
    HELP = (
        "列出一个图幅内所含的某一较大比例尺的图幅（与“内含图幅”页、gridvane-cli contained "
        "相同），得到图幅的面图层，坐标系 EPSG:4490，字段同“测区分幅”（不含相邻图幅）。\n\n"
        "图号可为新图号（J50E003011）或旧图号（J-50-5-B）。")

    def name(self):
        return "contained"

    def displayName(self):  # noqa: N802 (QGIS's name)
        return "内含图幅"

    def initAlgorithm(self, config=None):  # noqa: N802 (QGIS's name)
        self.addParameter(QgsProcessingParameterString(self.SHEET, "图号"))
        self.addParameter(QgsProcessingParameterEnum(
            self.SCALE, "所含图幅的比例尺", options=SCALE_OPTIONS, defaultValue=6))
        self.addParameter(QgsProcessingParameterFeatureSink(
            self.OUTPUT, "图幅", QgsProcessing.TypeVectorPolygon))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802 (QGIS's name)
        sheet = self.parameterAsString(parameters, self.SHEET, context).strip()
        scale = self.scale_at(parameters, self.SCALE, context)
        try:
            numbers = gridvane.children(gridvane.normalize(sheet), scale)
        except ValueError as e:
            raise QgsProcessingException(str(e))
        rows = gridvane.index.rows(numbers)
        return self.sheets_out(parameters, context, feedback, rows,
                               QgsCoordinateReferenceSystem("EPSG:4490"),
                               f"{sheet} 内 1：{scale} 图幅 {len(rows)} 幅")


class Convert(Algorithm):
    INPUT, FIELD, NEW_FIELD, OUTPUT = "INPUT", "FIELD", "NEW_FIELD", "OUTPUT"
    HELP = (
        "把图层一个文本字段中的图号换成另一种编号（新图号换旧图号，旧图号换新图号），写在新"
        "字段中，其余字段、几何不变。\n\n"
        "换算不了的图号（写错的、1：2000 及更大比例尺没有旧图号的）其新字段为空，并在日志中"
        "逐个说明，其余照常换算。")

    def name(self):
        return "convert"

    def displayName(self):  # noqa: N802 (QGIS's name)
        return "新旧图号转换"

    def initAlgorithm(self, config=None):  # noqa: N802 (QGIS's name)
        self.addParameter(QgsProcessingParameterFeatureSource(
            self.INPUT, "图层", [QgsProcessing.TypeVector]))
        self.addParameter(QgsProcessingParameterField(
            self.FIELD, "图号字段", parentLayerParameterName=self.INPUT,
            type=QgsProcessingParameterField.String))
        self.addParameter(QgsProcessingParameterString(
            self.NEW_FIELD, "新字段名", defaultValue="converted"))
        self.addParameter(QgsProcessingParameterFeatureSink(self.OUTPUT, "换算后的图层"))

    def processAlgorithm(self, parameters, context, feedback):  # noqa: N802 (QGIS's name)
        source = self.source_at(parameters, context)
        field = self.parameterAsString(parameters, self.FIELD, context)
        new_field = self.parameterAsString(parameters, self.NEW_FIELD, context).strip()
        index = source.fields().lookupField(field)
        if index < 0:
            raise QgsProcessingException(f"图层没有字段 {field}")
        if not new_field or source.fields().lookupField(new_field) >= 0:
            raise QgsProcessingException(f"新字段名 {new_field or '（空）'} 不能用")
        fields = QgsFields(source.fields())
        fields.append(QgsField(new_field, QVariant.String, len=15))
        sink, dest_id = self.sink_at(parameters, context, fields, source.wkbType(),
                                     source.sourceCrs())
        features = list(source.getFeatures(QgsFeatureRequest(), READ_AS_IS))
        texts = ["" if f[index] in (None, NULL) else str(f[index]) for f in features]
        converted = gridvane.convert(texts, errors="coerce").tolist() if texts else []
        bad = 0
        batch = []
        for i, f in enumerate(features):
            if feedback.isCanceled():
                return {}
            if not converted[i]:
                bad += 1
                try:
                    gridvane.convert(texts[i])
                    why = "换算不了"
                except ValueError as e:
                    why = str(e)
                feedback.reportError(f"要素 {f.id()}：{texts[i] or '（空）'}：{why}")
            attributes = f.attributes()
            attributes.append(converted[i] or NULL)
            f.setAttributes(attributes)
            batch.append(f)
            if len(batch) == BATCH:
                sink.addFeatures(batch, QgsFeatureSink.FastInsert)
                batch = []
                feedback.setProgress(100 * (i + 1) / len(features))
        if batch:
            sink.addFeatures(batch, QgsFeatureSink.FastInsert)
        feedback.pushInfo(f"{len(features)} 个图号，{bad} 个换算不了")
        return {self.OUTPUT: dest_id}


ALGORITHMS = (AddSheets, Cover, Region, Contained, Convert)
