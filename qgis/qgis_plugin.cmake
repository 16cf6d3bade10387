# The QGIS plugin gridvane_processing: the Processing provider "Gridvane 图幅" on the Python
# module. It is assembled in qgis/ of the build folder (the plugin folder the Debian package
# installs), and as gridvane_processing-VERSION.zip for QGIS's "Install from ZIP", which also
# carries the module in its ext folder, linked with the library statically so that it needs no
# other file.
set(GRIDVANE_QGIS_SOURCE ${CMAKE_SOURCE_DIR}/qgis/gridvane_processing)
set(GRIDVANE_QGIS_DIR ${CMAKE_BINARY_DIR}/qgis/gridvane_processing)
set(GRIDVANE_QGIS_ZIP_ROOT ${CMAKE_BINARY_DIR}/qgis-zip)
set(GRIDVANE_QGIS_ZIP ${CMAKE_BINARY_DIR}/gridvane_processing-${PROJECT_VERSION}.zip)
file(GLOB GRIDVANE_QGIS_SOURCES CONFIGURE_DEPENDS ${GRIDVANE_QGIS_SOURCE}/*.py)
configure_file(${GRIDVANE_QGIS_SOURCE}/metadata.txt.in ${CMAKE_BINARY_DIR}/qgis/metadata.txt @ONLY)
set(GRIDVANE_QGIS_FILES ${GRIDVANE_QGIS_SOURCES} ${CMAKE_BINARY_DIR}/qgis/metadata.txt)

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/qgis/plugin.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GRIDVANE_QGIS_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GRIDVANE_QGIS_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${GRIDVANE_QGIS_FILES} ${GRIDVANE_QGIS_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/io.gridvane.Gridvane.svg
          ${GRIDVANE_QGIS_DIR}/icon.svg
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/qgis/plugin.stamp
  DEPENDS ${GRIDVANE_QGIS_FILES} ${CMAKE_SOURCE_DIR}/packaging/io.gridvane.Gridvane.svg
  COMMENT "Assembling the QGIS plugin")

pybind11_add_module(_gridvane_bundled MODULE python/gridvane/_gridvane.cpp)
target_link_libraries(_gridvane_bundled PRIVATE gridvane_static)
set_target_properties(_gridvane_bundled PROPERTIES OUTPUT_NAME _gridvane
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qgis-bundled)
# The C++ runtime is the system's, as every other C++ library QGIS loads: a private copy linked
# into the module has an exception unwinder of its own, and a library error thrown through it
# inside QGIS ended in abort() instead of a Python exception. Only the symbols of the Python
# entry point are exported, so that nothing of the library or pybind11 meets another module's.
target_link_options(_gridvane_bundled PRIVATE -Wl,--exclude-libs,ALL $<$<CONFIG:Release>:-s>)

# For QGIS on Windows, where the module compiled here cannot load, the zip also carries
# gridvane.dll (GRIDVANE_WINDOWS_DLL, from the mingw-w64 build): the package then reaches the
# library through ctypes (python/gridvane/_gridvane_ctypes.py).
set(GRIDVANE_WINDOWS_DLL "" CACHE FILEPATH "gridvane.dll to put into the QGIS plugin zip")
set(GRIDVANE_QGIS_DLL_COPY)
if(GRIDVANE_WINDOWS_DLL AND EXISTS "${GRIDVANE_WINDOWS_DLL}")
  set(GRIDVANE_QGIS_DLL_COPY COMMAND ${CMAKE_COMMAND} -E copy ${GRIDVANE_WINDOWS_DLL}
      ${GRIDVANE_QGIS_ZIP_ROOT}/gridvane_processing/ext/gridvane/gridvane.dll)
endif()

add_custom_command(OUTPUT ${GRIDVANE_QGIS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GRIDVANE_QGIS_ZIP_ROOT}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${GRIDVANE_QGIS_DIR}
          ${GRIDVANE_QGIS_ZIP_ROOT}/gridvane_processing
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${GRIDVANE_QGIS_ZIP_ROOT}/gridvane_processing/__pycache__
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GRIDVANE_QGIS_ZIP_ROOT}/gridvane_processing/ext/gridvane
  COMMAND ${CMAKE_COMMAND} -E copy ${GRIDVANE_PYTHON_SOURCES} $<TARGET_FILE:_gridvane_bundled>
          ${GRIDVANE_QGIS_ZIP_ROOT}/gridvane_processing/ext/gridvane/
  ${GRIDVANE_QGIS_DLL_COPY}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/copyright
          ${GRIDVANE_QGIS_ZIP_ROOT}/gridvane_processing/LICENSE
  COMMAND ${CMAKE_COMMAND} -E chdir ${GRIDVANE_QGIS_ZIP_ROOT}
          ${CMAKE_COMMAND} -E tar cf ${GRIDVANE_QGIS_ZIP} --format=zip gridvane_processing
  DEPENDS ${CMAKE_BINARY_DIR}/qgis/plugin.stamp _gridvane_bundled ${GRIDVANE_PYTHON_SOURCES}
          ${CMAKE_SOURCE_DIR}/packaging/copyright ${GRIDVANE_WINDOWS_DLL}
  COMMENT "Packing gridvane_processing-${PROJECT_VERSION}.zip")

add_custom_target(qgis_plugin ALL
  DEPENDS ${CMAKE_BINARY_DIR}/qgis/plugin.stamp ${GRIDVANE_QGIS_ZIP})
