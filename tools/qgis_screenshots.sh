#!/usr/bin/env bash
# Screenshots of the QGIS plugin for the user guide (docs/help/qgis_*.png): QGIS in Chinese
# under Xvfb, with a profile of its own in which the plugin of the build folder is enabled.
# Usage: tools/qgis_screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$(realpath "$1")
out=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/profiles/default/QGIS" "$work/run"
chmod 700 "$work/run"
cat > "$work/profiles/default/QGIS/QGIS3.ini" <<INI
[PythonPlugins]
gridvane_processing=true

[locale]
overrideFlag=true
userLocale=zh-Hans

[qgis]
checkVersion=false
INI
HOME=$work XDG_RUNTIME_DIR=$work/run QGIS_PLUGINPATH=$build/qgis PYTHONPATH=$build/python \
    PYTHONDONTWRITEBYTECODE=1 GRIDVANE_SHOTS=$out \
    GRIDVANE_EXAMPLES=$(dirname "$(dirname "$(realpath "$0")")")/examples \
    timeout 120 xvfb-run -a -s "-screen 0 1280x900x24" \
    qgis --profiles-path "$work" --nologo --noversioncheck \
    --code "$(dirname "$(realpath "$0")")/qgis_screenshots.py" >/dev/null 2>&1 || true
ls "$out"/qgis_toolbox.png "$out"/qgis_cover.png
