# The two commands of the README: `make run` and `make test`. Both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release

.PHONY: all setup configure build run test bench bench-cli clean fuzz-build cli-build package

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/Gridvane

FUZZ_DIR ?= build-fuzz

CLI_DIR ?= build-cli

test: build fuzz-build cli-build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(CLI_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(FUZZ_DIR) && ctest --output-on-failure -j $(JOBS)

# The library and gridvane-cli alone, without Qt or the help compiler, with their tests.
cli-build: setup
	@cmake -S . -B $(CLI_DIR) -DCMAKE_BUILD_TYPE=Release -DGRIDVANE_GUI=OFF -DGRIDVANE_BENCH=OFF \
		>/dev/null
	@cmake --build $(CLI_DIR) -j $(JOBS)

# The fuzz targets (clang, libFuzzer with AddressSanitizer and UBSan). `make test` runs each over
# its seed corpus; a real run is e.g. build-fuzz/fuzz/fuzz_profile -max_total_time=600 DIR.
fuzz-build: setup
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DGRIDVANE_FUZZ=ON -DGRIDVANE_GUI=OFF -DGRIDVANE_TESTS=OFF -DGRIDVANE_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers

# The Debian package gridvane_VERSION_amd64.deb, here in the top folder.
package: build
	cd $(BUILD_DIR) && cpack -G DEB -B $(CURDIR) >/dev/null && rm -rf $(CURDIR)/_CPack_Packages
	@ls $(CURDIR)/gridvane_*.deb

bench: build
	./$(BUILD_DIR)/bench/gridvane_bench
	./$(BUILD_DIR)/bench/gridvane_window_bench
	bash bench/cli_throughput.sh $(BUILD_DIR)

# The command line's streaming against its references (proj, the release before, cat).
bench-cli: build
	bash bench/cli_throughput.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(CLI_DIR)
