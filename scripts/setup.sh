#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking Gridvane need.
# Idempotent: packages already present are left alone, and the package lists are refreshed
# only when something has to be installed.
set -euo pipefail

packages=(
    build-essential cmake make pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev
    proj-bin time bc gdal-bin
    qt6-base-dev qt6-svg-dev libgl-dev libxcb1-dev qt6-translations-l10n
    fonts-wqy-zenhei
    xvfb openbox xdotool x11-apps x11-utils netpbm poppler-utils
    python3 python3-shapely libgeos-dev libgdal-dev libsqlite3-dev
    postgresql-15 postgresql-server-dev-15 postgresql-15-postgis-3
    python3-dev pybind11-dev python3-pybind11 python3-numpy python3-pandas python3-geopandas
    python3-fiona python3-dask python3-distributed python3-pytest python3-setuptools python3-pip
    qgis python3-qgis
    fp-utils libchm-bin
    clang libclang-rt-14-dev
    dpkg-dev file desktop-file-utils appstream lintian man-db bash-completion
    g++-mingw-w64-x86-64-posix googletest wine64
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
