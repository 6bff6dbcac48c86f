# Thin front end over CMake and Ninja. See README.md.

SHELL := /bin/sh

JOBS         ?= 2
FUZZ_SECONDS ?= 60
FUZZ_TIMEOUT ?= 30
BENCH_FILTER ?=
# A CMake target to build instead of everything (core_tests: the test programs that use no widgets).
BUILD_TARGET ?=

ifeq ($(SANITIZE),1)
BUILD_DIR  ?= build-asan
BUILD_TYPE ?= Debug
CMAKE_OPTIONS := -DTOMEKEEP_SANITIZE=ON
else
BUILD_DIR  ?= build
BUILD_TYPE ?= Release
CMAKE_OPTIONS := -DTOMEKEEP_SANITIZE=OFF
endif

FUZZ_DIR   := build-fuzz
BENCH_DIR  := build
BENCH_JSON := $(BENCH_DIR)/bench/benchmarks.json
BENCH_CLI_JSON := $(BENCH_DIR)/bench/cli.json
# The collection file the command-line timings and the heap profile read.
BENCH_FILE := $(BENCH_DIR)/bench/books100000.tmk

# Everything configuring, building, testing, benchmarking, fuzzing and running need, as Debian packages.
# Only their hard dependencies come with them (recommendations are not installed), so a package that is
# merely recommended by another one (libqt6opengl6-dev by qt6-base-dev: Qt6Charts needs Qt6OpenGL) is
# named here, as are xauth (xvfb-run needs it) and libxcursor1 (the X11 platform plug-in loads it).
# Configuring reports "Could NOT find XKB": Qt looks for it only for its own private
# keyboard targets, which we do not use. poppler-utils (pdfinfo, pdftotext) lets the tests read the
# printed PDF files. cmake/check-deps.sh proves the list complete in CI.
DEPS_PACKAGES := cmake ninja-build g++ clang libclang-rt-14-dev pkg-config \
	qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-multimedia-dev qt6-svg-dev libqt6svg6 libxml2-dev libxslt1-dev zlib1g-dev libzxing-dev \
	libgtest-dev libgmock-dev libbenchmark-dev perl python3 clang-format \
	adwaita-icon-theme xvfb xauth libxcursor1 hyperfine heaptrack poppler-utils

.PHONY: all deps print-deps configure build run test bench heap-profile fuzz clean format
# Steps depend on each other (deps before build); ninja does the parallel work.
.NOTPARALLEL:

all: build

deps:
	@missing=""; \
	for p in $(DEPS_PACKAGES); do \
		dpkg-query -W -f='$${db:Status-Abbrev}' "$$p" 2>/dev/null | grep -q '^ii' || missing="$$missing $$p"; \
	done; \
	if [ -z "$$missing" ]; then exit 0; fi; \
	echo "deps: installing$$missing"; \
	if [ "$$(id -u)" -eq 0 ]; then sudo=""; \
	elif command -v sudo >/dev/null 2>&1; then sudo="sudo"; \
	else echo "deps: not root and no sudo; install as root:$$missing" >&2; exit 1; fi; \
	$$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q && \
	$$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $$missing

print-deps:
	@echo $(DEPS_PACKAGES)

configure:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_OPTIONS)

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS) $(if $(BUILD_TARGET),--target $(BUILD_TARGET))

# The demo is opened by its name beside the program, so closing leaves it as it was.
run: deps build
	@cd $(BUILD_DIR)/bin && if [ -f Data/demo.tmk ]; then \
		exec ./tomekeep Data/demo.tmk; \
	else \
		exec ./tomekeep; \
	fi

test: deps build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --no-tests=ignore $(CTEST_ARGS)

# Benchmarks are always measured on a Release build.
bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOMEKEEP_SANITIZE=OFF
	@if ! ninja -C $(BENCH_DIR) -t targets all | grep -q '^tomekeep_bench:'; then \
		echo "bench: no benchmarks yet (bench/*.cpp)"; exit 0; \
	fi; \
	cmake --build $(BENCH_DIR) -j$(JOBS) --target tomekeep_bench tomekeep-cli tomekeep_makecollection && \
	$(BENCH_DIR)/bench/tomekeep_bench --benchmark_out=$(BENCH_JSON) --benchmark_out_format=json \
		$(if $(BENCH_FILTER),--benchmark_filter='$(BENCH_FILTER)') && \
	$(BENCH_DIR)/bench/tomekeep_makecollection 100000 $(BENCH_FILE) && \
	hyperfine -N -w 2 -r 10 --export-json $(BENCH_CLI_JSON) -n 'tomekeep-cli info (100,000 books)' \
		'$(BENCH_DIR)/bin/tomekeep-cli info $(BENCH_FILE)' && \
	python3 bench/report.py $(BENCH_JSON) BENCHMARKS.md $(BENCH_CLI_JSON) && \
	echo "bench: wrote BENCHMARKS.md"

# Where the memory of a loaded 100,000-book collection goes: heaptrack over `tomekeep-cli info`, the
# largest allocation sites at the peak.
heap-profile: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOMEKEEP_SANITIZE=OFF
	cmake --build $(BENCH_DIR) -j$(JOBS) --target tomekeep-cli tomekeep_makecollection
	$(BENCH_DIR)/bench/tomekeep_makecollection 100000 $(BENCH_FILE)
	rm -f $(BENCH_DIR)/bench/heap.zst
	heaptrack -o $(BENCH_DIR)/bench/heap $(BENCH_DIR)/bin/tomekeep-cli info $(BENCH_FILE) >/dev/null
	heaptrack_print -f $(BENCH_DIR)/bench/heap.zst --print-peaks 1 --print-allocators 0 \
		--print-temporary 0 --print-leaks 0 -n 20 | grep -A1 'peak memory consumed over' | grep -v '^--'

fuzz: deps
	@if ! ls tests/fuzz/fuzz_*.cpp >/dev/null 2>&1; then \
		echo "fuzz: no fuzz targets yet (tests/fuzz/fuzz_*.cpp)"; exit 0; \
	fi; \
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DTOMEKEEP_FUZZ=ON && \
	cmake --build $(FUZZ_DIR) -j$(JOBS) || exit 1; \
	failed=""; \
	for exe in $(FUZZ_DIR)/fuzz/fuzz_*; do \
		[ -x "$$exe" ] || continue; \
		target=$$(basename "$$exe"); name=$${target#fuzz_}; \
		corpus=$(FUZZ_DIR)/corpus/$$name; seeds=tests/fuzz/corpus/$$name; \
		mkdir -p "$$corpus" $(FUZZ_DIR)/artifacts; \
		set -- "$$corpus"; [ -d "$$seeds" ] && set -- "$$@" "$$seeds"; \
		dict=""; [ -f tests/fuzz/$$name.dict ] && dict="-dict=tests/fuzz/$$name.dict"; \
		echo "fuzz: $$target for $(FUZZ_SECONDS) s"; \
		"$$exe" -max_total_time=$(FUZZ_SECONDS) -timeout=$(FUZZ_TIMEOUT) -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_DIR)/artifacts/$$name- $$dict "$$@" || failed="$$failed $$target"; \
	done; \
	if [ -n "$$failed" ]; then echo "fuzz: failures in$$failed (see $(FUZZ_DIR)/artifacts/)" >&2; exit 1; fi

clean:
	rm -rf build build-asan build-fuzz

format:
	@files=$$(find src tests bench \( -path tests/fixtures -o -path tests/fuzz/corpus \) -prune -o \
		-type f \( -name '*.cpp' -o -name '*.h' \) -print 2>/dev/null); \
	if [ -n "$$files" ]; then clang-format -i $$files; fi
