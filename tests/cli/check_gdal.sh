#!/usr/bin/env bash
# What gridvane-cli writes for GIS work opens in GDAL as it should: a QGIS-style CSV and a
# GeoJSON of points through locate keep every input column or property with the sheet columns
# filled; region GeoJSON with --crs carries that datum; region CSV with --wkt has polygons; an
# Excel CSV in GBK keeps its Chinese columns; short sheet column names survive a Shapefile.
#   check_gdal.sh <gridvane-cli> <examples folder>
set -euo pipefail
cli=$1
examples=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "check_gdal: $*" >&2
    exit 1
}

"$cli" locate --scale 50000,10000 --format csv "$examples/points_qgis.csv" >"$work/located.csv"
info=$(ogrinfo -q -al "$work/located.csv")
for field in "X (String) = 116.2103475" "name (String) = Wuyi, Fujian" \
    'note (String) = a "survey" mark' "sheet_50000 (String) = G50E019009" \
    "sheet_10000 (String) = G50G075036" "sheet_50000 (String) = H50E020006"; do
    grep -qF "$field" <<<"$info" || fail "located CSV lacks: $field"
done

"$cli" locate --scale 50000 --format geojson --crs EPSG:4490 "$examples/points.geojson" \
    >"$work/located.geojson"
info=$(ogrinfo -al "$work/located.geojson")
for text in "Feature Count: 2" "China Geodetic Coordinate System 2000" "name (String) = Wuyi" \
    "sheet_50000 (String) = G50E019009" "POINT (116.2103475 24.9116456)"; do
    grep -qF "$text" <<<"$info" || fail "located GeoJSON lacks: $text"
done

"$cli" region 116 39 117 40 --scale 100000 --format geojson --crs EPSG:4490 >"$work/region.geojson"
info=$(ogrinfo -al -so "$work/region.geojson")
for text in "Geometry: Polygon" "Feature Count: 6" 'ID["EPSG",4490]'; do
    grep -qF "$text" <<<"$info" || fail "region GeoJSON lacks: $text"
done

"$cli" region 116 39 117 40 --scale 100000 --format csv --wkt >"$work/region.csv"
info=$(ogrinfo -al "$work/region.csv")
grep -qF "Feature Count: 6" <<<"$(ogrinfo -al -so "$work/region.csv")" || fail "region CSV count"
grep -qF "POLYGON ((116 39,116.5 39" <<<"$info" || fail "region CSV has no polygon geometry"
grep -qF "new (String) = J50D003005" <<<"$info" || fail "region CSV lacks its columns"

# An Excel CSV saved on Chinese Windows: GBK, CR LF, Chinese headers and a blank row. Every column
# arrives, the blank row's sheet cell stays empty, a message names its line, exit 1.
printf '\xb5\xe3\xba\xc5,\xbe\xad\xb6\xc8,\xce\xb3\xb6\xc8,\xb8\xdf\xb3\xcc\r\n' >"$work/excel.csv"
printf 'P1,116.2103475,24.9116456,12.5\r\n,,,\r\nP3,116.2103475,24.9116456,8\r\n' >>"$work/excel.csv"
status=0
"$cli" locate --scale 50000 --format csv "$work/excel.csv" >"$work/excel_out.csv" \
    2>"$work/excel.err" || status=$?
[[ $status == 1 ]] || fail "GBK CSV: exit $status"
grep -q "^第 3 行：" "$work/excel.err" || fail "GBK CSV: the blank row is not named"
info=$(ogrinfo -q -al "$work/excel_out.csv")
for field in "点号 (String) = P1" "经度 (String) = 116.2103475" "高程 (String) = 12.5" \
    "sheet_50000 (String) = G50E019009" "点号 (String) = P3"; do
    grep -qF "$field" <<<"$info" || fail "GBK CSV lacks: $field"
done
[[ $(sed -n 3p "$work/excel_out.csv") == ",,,," ]] || fail "GBK CSV: the blank row's cells"

# Both numberings at every scale, with short names, through a Shapefile's ten characters.
"$cli" locate --scale all --numbers new,old --columns short --format csv \
    "$examples/points_qgis.csv" >"$work/short.csv"
ogr2ogr -q -f "ESRI Shapefile" -oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y \
    "$work/short.shp" "$work/short.csv" || fail "Shapefile not written"
fields=$(ogrinfo -al -so "$work/short.shp") || fail "Shapefile does not open"
for d in 1000000 500000 250000 100000 50000 25000 10000 5000; do
    grep -q "^S$d: String" <<<"$fields" || fail "Shapefile lacks S$d"
    grep -q "^O$d: String" <<<"$fields" || fail "Shapefile lacks O$d"
done
echo "GDAL reads what gridvane-cli writes"
