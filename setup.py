"""The Python module gridvane, for `pip install .` with what Debian has (python3-setuptools,
python3-pybind11; no network). It is built on libgridvane: the installed one (libgridvane-dev,
found by pkg-config), or else the one `make build` left in build/, or else, in a clean clone,
the library's own sources compiled into the module (the C++ runtime the system's, as every
extension module of the platform's Python has it)."""
import os
import re
import shlex
import subprocess

from pybind11.setup_helpers import Pybind11Extension, build_ext
from setuptools import setup

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "CMakeLists.txt")) as f:
    version = re.search(r"project\(\s*Gridvane\s+VERSION\s+([0-9.]+)", f.read()).group(1)


def library():
    """Compiler and linker settings for libgridvane."""
    try:
        flags = subprocess.run(["pkg-config", "--cflags", "--libs", "gridvane"],
                               capture_output=True, text=True, check=True).stdout
        words = shlex.split(flags)
        return dict(include_dirs=[w[2:] for w in words if w.startswith("-I")],
                    library_dirs=[w[2:] for w in words if w.startswith("-L")],
                    libraries=[w[2:] for w in words if w.startswith("-l")])
    except (OSError, subprocess.CalledProcessError):
        build = os.environ.get("GRIDVANE_BUILD", os.path.join(here, "build"))
        if os.path.exists(os.path.join(build, "libgridvane.so")):
            return dict(include_dirs=[os.path.join(here, "include")], library_dirs=[build],
                        libraries=["gridvane"], runtime_library_dirs=[build])
        return dict(sources=core_sources(), include_dirs=[os.path.join(here, "include"),
                                                          os.path.join(here, "src")],
                    define_macros=[("GRIDVANE_STATIC", None),
                                   ("GRIDVANE_VERSION", '"%s"' % version)])


def core_sources():
    """The C interface and the library core it stands on, as CMakeLists.txt lists them."""
    with open(os.path.join(here, "CMakeLists.txt")) as f:
        cmake = f.read()
    listed = re.search(r"add_library\(gridvane_core STATIC(.*?)\)", cmake, re.S).group(1).split()
    return listed + ["src/support/platform_posix.cpp", "src/support/charset_iconv.cpp",
                     "src/formats/json_text.cpp", "src/formats/parameter_json.cpp",
                     "src/formats/index_columns.cpp", "src/formats/wkb.cpp",
                     "src/capi/gridvane.cpp"]



linked = library()
setup(
    name="gridvane",
    version=version,
    description="Sheet numbers of China's national basic-scale topographic maps",
    long_description=open(os.path.join(here, "README.md"), encoding="utf-8").read(),
    long_description_content_type="text/markdown",
    license="proprietary",
    packages=["gridvane"],
    package_dir={"": "python"},
    package_data={"gridvane": ["*.pyi", "py.typed"]},
    ext_modules=[Pybind11Extension("gridvane._gridvane",
                                   ["python/gridvane/_gridvane.cpp"] + linked.pop("sources", []),
                                   cxx_std=17, **linked)],
    cmdclass={"build_ext": build_ext},
    python_requires=">=3.9",
    install_requires=["numpy"],
    extras_require={"geopandas": ["geopandas", "shapely"], "dask": ["dask[dataframe]",
                                                                    "distributed"]},
    zip_safe=False,
)
