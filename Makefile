# Entry points. Every target installs what it needs first (scripts/install-deps.sh is idempotent).
JOBS      ?= 2
BUILD     ?= build
RELEASE   := $(BUILD)/release
ASAN      := $(BUILD)/asan
BENCHDIR  := $(BUILD)/bench
FUZZDIR   := $(BUILD)/fuzz
HOME_DIR  ?= $(CURDIR)/$(BUILD)/home
CMAKE_GEN := -G Ninja
PREFIX    ?= /usr/local

.PHONY: deps build run test bench bench-build fuzz clean format format-check install package

deps:
	@bash scripts/install-deps.sh

$(RELEASE)/build.ninja:
	cmake -S . -B $(RELEASE) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMAR_TESTS=OFF

build: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j$(JOBS)

# Starts the program; on first start the base directory is seeded and the demo archive generated there.
run: build
	VELMAR_HOME=$(HOME_DIR) $(RELEASE)/src/app/velmar

# Installs the release build into PREFIX (default /usr/local; DESTDIR is honoured): the programs in bin, their
# data in share/velmar, the desktop entry, icons, metainfo, manual pages and bash completion.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(RELEASE) --prefix $(PREFIX)

# The Debian package of the release build (dependencies from dpkg-shlibdeps); it is not installed here.
package: build
	cd $(RELEASE) && cpack -G DEB
	@ls -1 $(RELEASE)/*.deb

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DVELMAR_SANITIZE=ON -DVELMAR_TESTS=ON

test: deps $(ASAN)/build.ninja
	cmake --build $(ASAN) -j$(JOBS)
	cd $(ASAN) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

$(BENCHDIR)/build.ninja:
	cmake -S . -B $(BENCHDIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DVELMAR_TESTS=OFF -DVELMAR_BENCH=ON -DVELMAR_GUI=ON

# Builds the benchmarks without running them (CI: they must keep compiling).
bench-build: deps $(BENCHDIR)/build.ninja
	cmake --build $(BENCHDIR) -j$(JOBS)

bench: bench-build
	@for b in $(BENCHDIR)/bench/bench_*; do echo "== $$b"; QT_QPA_PLATFORM=offscreen $$b --benchmark_counters_tabular=true || exit 1; done

$(FUZZDIR)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZDIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELMAR_TESTS=OFF -DVELMAR_GUI=OFF -DVELMAR_FUZZ=ON

fuzz: deps $(FUZZDIR)/build.ninja
	cmake --build $(FUZZDIR) -j$(JOBS)
	@echo "fuzz targets are in $(FUZZDIR)/fuzz; run them all as: scripts/run-fuzz.sh SECONDS $(FUZZDIR)"

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

# Lists the files that `make format` would change, and fails if there are any; the formatter's version is pinned.
format-check: deps
	@bash scripts/check-format.sh

clean:
	rm -rf $(BUILD)
