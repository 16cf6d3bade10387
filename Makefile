# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all setup configure build run test bench bench-cli clean fuzz-build cli-build package \
	windows-build windows-zip qgis-plugin

all: build

setup:
	@bash scripts/setup.sh

# The QGIS plugin zip carries gridvane.dll for QGIS on Windows where the Windows build made one,
# and the command line's suites run against gridvane-cli.exe where it was built.
WIN_DLL = $(wildcard $(CURDIR)/$(WIN_DIR)/gridvane.dll)
WIN_EXE = $(wildcard $(CURDIR)/$(WIN_DIR)/gridvane-cli.exe)

configure: setup
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DGRIDVANE_WINDOWS_DLL=$(WIN_DLL) \
		-DGRIDVANE_WINDOWS_CLI=$(WIN_EXE) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/Gridvane

FUZZ_DIR ?= build-fuzz

CLI_DIR ?= build-cli

WIN_DIR ?= build-win

# The core is compiled once for Linux: the full build runs every suite, the command line's also
# against the Windows .exe (built first, so that the plugin zip carries its DLL too), and proves
# that the command line and the library stand without Qt. The Windows build runs the library's
# tests under wine (its own compiler and platform layer); the fuzz build, instrumented, runs the
# fuzz targets over their corpora.
test: windows-build build fuzz-build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(WIN_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS)

# The library and gridvane-cli alone, without Qt or the help compiler, with their tests (for a
# machine without Qt; `make test` proves this configuration without building it twice).
cli-build: setup
	@cmake -S . -B $(CLI_DIR) -DCMAKE_BUILD_TYPE=Release -DGRIDVANE_GUI=OFF -DGRIDVANE_BENCH=OFF \
		-DGRIDVANE_POSTGRES=OFF -DGRIDVANE_PYTHON=OFF >/dev/null
	@cmake --build $(CLI_DIR) -j $(JOBS)

# gridvane-cli.exe for 64-bit Windows, cross-built with mingw-w64 and linked statically, with the
# library's tests (run under wine64 by ctest in $(WIN_DIR)).
windows-build: setup
	@cmake -S . -B $(WIN_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
		-DCMAKE_BUILD_TYPE=Release -DGRIDVANE_GUI=OFF -DGRIDVANE_BENCH=OFF >/dev/null
	@cmake --build $(WIN_DIR) -j $(JOBS)

# gridvane-cli-VERSION-win64.zip, here in the top folder: the .exe, the user guide, the samples.
windows-zip: windows-build
	@cmake --build $(WIN_DIR) --target windows-zip
	@ls $(CURDIR)/gridvane-cli-*-win64.zip

# The fuzz targets (clang, libFuzzer with AddressSanitizer and UBSan). `make test` runs each over
# its seed corpus; a real run is e.g. build-fuzz/fuzz/fuzz_profile -max_total_time=600 DIR.
fuzz-build: setup
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DGRIDVANE_FUZZ=ON -DGRIDVANE_GUI=OFF -DGRIDVANE_TESTS=OFF -DGRIDVANE_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers

# The Debian packages gridvane_VERSION_amd64.deb (the programs), libgridvane1_… (the C library)
# and libgridvane-dev_… (its header, pkg-config file and CMake package), here in the top folder.
package: build
	cd $(BUILD_DIR) && cpack -G DEB -B $(CURDIR) >/dev/null && rm -rf $(CURDIR)/_CPack_Packages
	@ls $(CURDIR)/gridvane_*.deb $(CURDIR)/libgridvane1_*.deb $(CURDIR)/libgridvane-dev_*.deb \
		$(CURDIR)/postgresql-*-gridvane_*.deb $(CURDIR)/python3-gridvane_*.deb \
		$(CURDIR)/qgis-plugin-gridvane_*.deb

# gridvane_processing-VERSION.zip, here in the top folder: the QGIS plugin for "Install from
# ZIP", with the Python module it stands on.
qgis-plugin: windows-build
	@$(MAKE) --no-print-directory build
	@cp $(BUILD_DIR)/gridvane_processing-*.zip $(CURDIR)/
	@ls $(CURDIR)/gridvane_processing-*.zip

bench: build
	./$(BUILD_DIR)/bench/gridvane_bench
	./$(BUILD_DIR)/bench/gridvane_window_bench
	xvfb-run -a bash bench/startup.sh $(BUILD_DIR)/Gridvane
	./$(BUILD_DIR)/bench/gridvane_capi_bench
	bash bench/cli_throughput.sh $(BUILD_DIR)
	bash bench/postgres_bench.sh $(BUILD_DIR)
	PYTHONPATH=$(BUILD_DIR)/python /usr/bin/python3 bench/python_bench.py
	PYTHONPATH=$(BUILD_DIR)/python /usr/bin/python3 bench/qgis_bench.py $(BUILD_DIR)

# The command line's streaming against its references (proj, the release before, cat).
bench-cli: build
	bash bench/cli_throughput.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(CLI_DIR) $(WIN_DIR)
