#!/usr/bin/env bash
# What gridvane-cli writes for GIS work opens in GDAL as it should: a QGIS-style CSV and a
# GeoJSON of points through locate keep every input column or property with the sheet columns
# filled; region GeoJSON with --crs carries that datum; region CSV with --wkt has polygons.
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
echo "GDAL reads what was written"
