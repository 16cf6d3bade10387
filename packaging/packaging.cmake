# Installing like any Linux application (GNUInstallDirs): the programs in bin/, their data in
# share/gridvane/ (found there from ../share/gridvane), a menu entry, an icon in the hicolor
# theme, AppStream metadata, manual pages (English, and Chinese for zh_CN), bash completion; and
# Debian packages (make package): gridvane with the programs, libgridvane1 with the C library
# and libgridvane-dev with its header, pkg-config file and CMake package.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)
set(GRIDVANE_ID io.gridvane.Gridvane)
set(GRIDVANE_DATA ${CMAKE_INSTALL_DATADIR}/gridvane)

# The icon's PNG sizes, drawn from the SVG at build time.
add_executable(make_icons ${CMAKE_SOURCE_DIR}/tools/make_icons.cpp)
target_link_libraries(make_icons PRIVATE Qt6::Gui Qt6::Svg)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/icons/256x256/apps/${GRIDVANE_ID}.png
  COMMAND make_icons ${CMAKE_SOURCE_DIR}/packaging/${GRIDVANE_ID}.svg ${CMAKE_BINARY_DIR}/icons
  DEPENDS make_icons ${CMAKE_SOURCE_DIR}/packaging/${GRIDVANE_ID}.svg
  COMMENT "Drawing the application icon")

# The screenshot the metainfo names: the point page with the worked example, by the screenshot
# tool.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/shots/point.png
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:screenshots>
          ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/shots/all demo
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/shots/all/page1.png
          ${CMAKE_BINARY_DIR}/shots/point.png
  DEPENDS screenshots cursors
  COMMENT "Taking the screenshot of the metainfo")

# Manual pages and the Debian changelog are installed compressed, as Debian wants them.
set(GRIDVANE_COMPRESSED)
foreach(pair "gridvane-cli.1;man/gridvane-cli.1.gz" "gridvane-cli.zh_CN.1;man/zh_CN/gridvane-cli.1.gz"
        "Gridvane.1;man/Gridvane.1.gz" "changelog.Debian;doc/changelog.gz")
  list(GET pair 0 source)
  list(GET pair 1 target)
  get_filename_component(folder ${CMAKE_BINARY_DIR}/${target} DIRECTORY)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/${source} > ${CMAKE_BINARY_DIR}/${target}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${source})
  list(APPEND GRIDVANE_COMPRESSED ${CMAKE_BINARY_DIR}/${target})
endforeach()
add_custom_target(packaging_files ALL
  DEPENDS ${CMAKE_BINARY_DIR}/icons/256x256/apps/${GRIDVANE_ID}.png
          ${CMAKE_BINARY_DIR}/shots/point.png ${GRIDVANE_COMPRESSED})

install(TARGETS Gridvane gridvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET gridvane-gdal)
  install(TARGETS gridvane-gdal LIBRARY DESTINATION ${GRIDVANE_GDAL_MODULE_DIR})
endif()
install(FILES ${CMAKE_BINARY_DIR}/GridvaneHelp.chm DESTINATION ${GRIDVANE_DATA})
install(DIRECTORY ${CMAKE_BINARY_DIR}/help DESTINATION ${GRIDVANE_DATA}
        PATTERN "*.hhp" EXCLUDE PATTERN "*.hhc" EXCLUDE)
install(DIRECTORY ${CMAKE_BINARY_DIR}/Images DESTINATION ${GRIDVANE_DATA})
install(FILES ${CMAKE_BINARY_DIR}/shots/point.png DESTINATION ${GRIDVANE_DATA}/screenshots)
install(FILES packaging/${GRIDVANE_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${GRIDVANE_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/${GRIDVANE_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_BINARY_DIR}/man/gridvane-cli.1.gz ${CMAKE_BINARY_DIR}/man/Gridvane.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/man/zh_CN/gridvane-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/zh_CN/man1)
install(FILES packaging/gridvane-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME gridvane-cli)
install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/gridvane)
# The PostgreSQL extensions, where they were built: postgresql-NN-gridvane, its files where the
# server's own packages put an extension's.
set(GRIDVANE_PACKAGES "library:libgridvane1" "development:libgridvane-dev")
if(TARGET postgres_extensions)
  execute_process(COMMAND ${PG_CONFIG} --version OUTPUT_VARIABLE pg_version
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX MATCH "[0-9]+" GRIDVANE_PG_MAJOR "${pg_version}")
  set(GRIDVANE_PG_PACKAGE postgresql-${GRIDVANE_PG_MAJOR}-gridvane)
  install(FILES ${GRIDVANE_PG_DIR}/gridvane.so
          DESTINATION lib/postgresql/${GRIDVANE_PG_MAJOR}/lib COMPONENT postgres)
  install(FILES ${GRIDVANE_PG_FILES}
          DESTINATION share/postgresql/${GRIDVANE_PG_MAJOR}/extension COMPONENT postgres)
  list(APPEND GRIDVANE_PACKAGES "postgres:${GRIDVANE_PG_PACKAGE}")
endif()
# The Python module, where it was built: python3-gridvane, in Debian's dist-packages.
if(TARGET _gridvane)
  set(GRIDVANE_PY_DEST lib/python3/dist-packages/gridvane)
  install(TARGETS _gridvane LIBRARY DESTINATION ${GRIDVANE_PY_DEST} COMPONENT python)
  install(FILES ${GRIDVANE_PYTHON_SOURCES} DESTINATION ${GRIDVANE_PY_DEST} COMPONENT python)
  list(APPEND GRIDVANE_PACKAGES "python:python3-gridvane")
endif()
# The QGIS plugin, where it was built: qgis-plugin-gridvane, a system plugin of QGIS.
if(TARGET qgis_plugin)
  install(DIRECTORY ${GRIDVANE_QGIS_DIR} DESTINATION share/qgis/python/plugins COMPONENT qgis
          PATTERN __pycache__ EXCLUDE)
  list(APPEND GRIDVANE_PACKAGES "qgis:qgis-plugin-gridvane")
endif()
# Every package carries its copyright and changelog.
foreach(entry ${GRIDVANE_PACKAGES})
  string(REPLACE ":" ";" pair "${entry}")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

# The Debian packages: gridvane_VERSION_amd64.deb, libgridvane1_… and libgridvane-dev_…,
# dependencies from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gridvane)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program library development)
# Ours, so without a shlibs file where the search for the binaries' libraries finds it: the
# dependency on libgridvane1 is named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR})
if(TARGET _gridvane)
  list(APPEND CPACK_COMPONENTS_ALL python)
  execute_process(COMMAND /usr/bin/python3 -c
                  "import sys; print(f'{sys.version_info[0]}.{sys.version_info[1]}')"
                  OUTPUT_VARIABLE GRIDVANE_PY_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "^3\\.([0-9]+)$" "\\1" py_minor "${GRIDVANE_PY_VERSION}")
  math(EXPR py_next "${py_minor} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-gridvane)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${GRIDVANE_PY_VERSION}), python3 (<< 3.${py_next}), python3-numpy, libgridvane1 (>= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-pandas")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS
      "python3-geopandas, python3-shapely, python3-dask, python3-distributed")
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "The Python module gridvane: the sheet numbers of China's national
basic-scale topographic maps (1:1,000,000 to 1:500) over numpy arrays and
pandas Series (the sheet holding each point, conversion between the new and
the old numbering, bounds, parents, children, neighbours, the sheets of a
rectangle or covering a polygon, a sheet's parameters, Gauss-Krueger), with
gridvane.geopandas for sheet indexes and sheet columns and gridvane.dask for
point sets on a Dask cluster.")
endif()
if(TARGET qgis_plugin)
  list(APPEND CPACK_COMPONENTS_ALL qgis)
  set(CPACK_DEBIAN_QGIS_PACKAGE_NAME qgis-plugin-gridvane)
  set(CPACK_DEBIAN_QGIS_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_QGIS_PACKAGE_ARCHITECTURE all)
  set(CPACK_DEBIAN_QGIS_PACKAGE_DEPENDS
      "python3-qgis (>= 3.22), qgis-providers (>= 3.22), python3-gridvane (= ${PROJECT_VERSION}), python3-numpy")
  set(CPACK_DEBIAN_QGIS_PACKAGE_ENHANCES "qgis")
  set(CPACK_DEBIAN_QGIS_DESCRIPTION
    "A QGIS Processing provider for the sheet numbers of China's national
basic-scale topographic maps (1:1,000,000 to 1:500), in the Processing
Toolbox, the graphical modeler, batch mode and qgis_process. Its
algorithms add sheet-number fields to point layers (gridvane:addsheets), list
the sheets covering a survey area, a rectangle or a sheet as a sheet index
with its neighbours (gridvane:cover, gridvane:region, gridvane:contained) and
convert a field between the new and the old numbering (gridvane:convert).")
endif()
if(TARGET postgres_extensions)
  list(APPEND CPACK_COMPONENTS_ALL postgres)
  set(CPACK_DEBIAN_POSTGRES_PACKAGE_NAME ${GRIDVANE_PG_PACKAGE})
  set(CPACK_DEBIAN_POSTGRES_PACKAGE_SECTION database)
  set(CPACK_DEBIAN_POSTGRES_PACKAGE_DEPENDS
      "postgresql-${GRIDVANE_PG_MAJOR}, libgridvane1 (>= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_POSTGRES_PACKAGE_SUGGESTS "postgresql-${GRIDVANE_PG_MAJOR}-postgis-3")
  set(CPACK_DEBIAN_POSTGRES_DESCRIPTION
    "The PostgreSQL extensions gridvane and gridvane_postgis: the sheet numbers
of China's national basic-scale topographic maps (1:1,000,000 to 1:500) in
SQL. gridvane gives the sheet holding a point, conversion between the new
and the old numbering, bounds, parent, children and neighbours of a sheet,
the sheets of a rectangle or covering a polygon and a sheet's parameters;
every function is immutable and parallel-safe, for functional indexes and
parallel plans. gridvane_postgis (needs PostGIS) takes and gives geometries.")
endif()
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME gridvane)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libgridvane1)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libgridvane-dev)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libgridvane1 (= ${PROJECT_VERSION})")
# The library's shlibs file, so that programs built on it depend on it, and the trigger that
# has the linker cache renewed after it is installed or removed.
file(WRITE ${CMAKE_BINARY_DIR}/deb-library/shlibs
     "libgridvane 1 libgridvane1 (>= ${PROJECT_VERSION})\n")
file(WRITE ${CMAKE_BINARY_DIR}/deb-library/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/deb-library/shlibs ${CMAKE_BINARY_DIR}/deb-library/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION
  "libgridvane answers, through a small C interface, which sheet of China's
national basic-scale topographic maps (1:1,000,000 to 1:500) holds a point,
the numbers and bounds of a sheet in the new and the old numbering, its
neighbours, the sheets of a rectangle, of a sheet or covering a polygon, and
the Gauss-Krueger projection on the usual ellipsoids.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "The header gridvane.h, the pkg-config file and the CMake package
(find_package(Gridvane)) for building programs on libgridvane, the C library
of the sheet numbers of China's national basic-scale topographic maps.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so not found in the binaries: the window system's platform plugin; and
# what the window wants to look right (Qt's own words in Chinese, a Chinese font).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, fonts-noto-cjk | fonts-wqy-zenhei | fonts-wqy-microhei, xdg-utils")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Gridvane developers <developers@gridvane.io>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sheet numbers of China's national topographic maps")
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "Gridvane calculates the sheet numbers of China's national basic-scale
topographic maps, eight scales from 1:1,000,000 to 1:5,000, in the new
ten-character numbering and the old hyphenated one: the sheet holding a
point, the sheets covering a rectangle, a sheet's geometry on a chosen
ellipsoid with its neighbours, conversion between the numberings for one
number or a whole file, and the sheets of a larger scale inside a sheet.

The window (Gridvane) speaks Chinese; the command-line tool gridvane-cli
answers the same questions for scripts and GIS work.")
include(CPack)
