# Quick start: `make run` opens the editor, `make test` builds and runs every test.
# On a fresh Debian machine each target first installs what it needs (as root; otherwise it
# names the missing packages and the command to install them).

BUILD      ?= build
JOBS       ?= $(shell nproc)
# Building and running the editor; zlib, Zstandard and libzip unpack and pack the emulators'
# compressed states and archives, and nlohmann's JSON is what tessaril-state prints.
RUN_PACKAGES   := cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev \
                  fonts-liberation zlib1g-dev libzstd-dev libzip-dev nlohmann-json3-dev
# The tests: GoogleTest, Qt's SVG module for the icon, a headless X server with xdotool for the
# smoke tests, a D-Bus session with the accessibility bus and its Python binding for the screen
# reader's walk, the validators, MIME tools, roff and Debian's packaging tools that check the
# installed files and the package, the formatter of the house style, the assembler of the test
# cartridge and the real emulator cores the round trips run through, and an exFAT file system
# through FUSE for the saves.
TEST_PACKAGES  := googletest libgtest-dev qt6-svg-dev xvfb xauth xdotool x11-utils dbus-daemon \
                  at-spi2-core python3-pyatspi desktop-file-utils appstream shared-mime-info \
                  groff-base dpkg-dev file clang-format-14 cc65 \
                  libretro-bsnes-mercury-accuracy libretro-bsnes-mercury-balanced \
                  libretro-bsnes-mercury-performance exfatprogs exfat-fuse
# The Debian package: CPack calls dpkg-shlibdeps (dpkg-dev), which needs file; then lintian.
PACKAGE_PACKAGES := dpkg-dev file lintian
BENCH_PACKAGES := libbenchmark-dev libx11-dev xvfb
# The fuzz targets also need clang's own runtime (sanitizers, libFuzzer), found from its version.
FUZZ_PACKAGES  := clang zlib1g-dev libzstd-dev libzip-dev
# The power-cut check: an ext4 image on a loop device.
POWERCUT_PACKAGES := e2fsprogs util-linux mount
# The Windows program, cross-built (`make windows`) and tested under Wine on Xvfb (`make test`):
# MinGW-w64's GCC with posix threads, its zlib, GoogleTest's source, Wine, icoutils for the
# program's icon, and the unpacking tools of apt-get source for the Windows Qt. Debian's nsis
# could make an installer; none is made yet, so it is not in the list.
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine64 icoutils dpkg-dev \
                    xvfb xauth xdotool x11-utils
WINDOWS_BUILD ?= build-windows

.PHONY: all deps deps-run configure configure-tests build run test test-windows windows bench crashtest powercut fuzz install package clean

all: build

# need <packages>: installs the ones missing, as root only; anyone else gets one line that
# names them and the command to run as root, and make stops.
define need
missing=""; \
for p in $(1); do \
  dpkg-query -W -f='$${Status}\n' "$$p" 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
done; \
if [ -n "$$missing" ]; then \
  if [ "$$(id -u)" != 0 ]; then \
    echo "Missing packages:$$missing. Install them as root with: apt-get install -y$$missing" >&2; \
    exit 1; \
  fi; \
  echo "Installing:$$missing"; \
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
fi
endef

deps-run:
	@$(call need,$(RUN_PACKAGES))

deps: deps-run
	@$(call need,$(TEST_PACKAGES))

# A build folder made by `make run` or `make install` leaves the tests out, so that the editor
# builds with only Qt, CMake and a compiler; `make build` and `make test` turn them on.
configure:
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF

configure-tests: deps
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON; \
	elif ! grep -q '^BUILD_TESTING:BOOL=ON' $(BUILD)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD) -DBUILD_TESTING=ON; \
	fi

build: configure-tests
	cmake --build $(BUILD) -j $(JOBS)

run: deps-run configure
	cmake --build $(BUILD) -j $(JOBS) --target tessaril-editor
	./$(BUILD)/tessaril-editor

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-windows

# The Windows programs under Wine on Xvfb, cross-built with MinGW into $(WINDOWS_BUILD): the
# document tests that need no file layer, and the window's smoke test when the Windows Qt is in
# the cache (`make windows` builds it); otherwise one line says what was skipped and why.
test-windows:
	@$(call need,$(WINDOWS_PACKAGES))
	bash tests/windows/run_tests.sh $(WINDOWS_BUILD)

# tessaril-editor.exe, one static program with its icon and version: builds the Windows Qt
# into ~/.cache/tessaril once per machine first (about an hour of processor time).
windows:
	@$(call need,$(RUN_PACKAGES) $(WINDOWS_PACKAGES))
	tools/windows/build-qt.sh
	bash tools/windows/build.sh $(WINDOWS_BUILD) tessaril-editor

bench:
	@$(call need,$(RUN_PACKAGES) $(BENCH_PACKAGES))
	@[ -f build-bench/CMakeCache.txt ] || cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTESSARIL_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build build-bench -j $(JOBS)
	@# A missed goal shows as an ignored error and does not stop the benchmarks after it.
	-./build-bench/document_bench
	-./build-bench/cli_bench ./build-bench/tessaril-state ./build-bench/read_only
	bench/startup_bench.sh build-bench

# Saves killed with SIGKILL at random instants: KILLS per way of saving (replace, named
# temporary, in place, a raw snapshot replaced from memory, a compressed slot written whole).
# `make test` runs 100 of each.
KILLS ?= 1000
crashtest: deps-run configure
	cmake --build $(BUILD) -j $(JOBS) --target crash_test save_once
	./$(BUILD)/crash_test --driver ./$(BUILD)/save_once --kills $(KILLS) --folder $(BUILD)/crash-test

# Power cuts right after saves, SAVES for each way of saving: root, an ext4 image on a loop
# device. Not part of `make test`.
SAVES ?= 10
powercut: deps-run configure
	@$(call need,$(POWERCUT_PACKAGES))
	@[ "$$(id -u)" = 0 ] || { echo "make powercut mounts a loop device: run it as root" >&2; exit 1; }
	cmake --build $(BUILD) -j $(JOBS) --target save_once
	bash tests/crash/powercut.sh ./$(BUILD)/save_once $(SAVES)

FUZZ_SECONDS ?= 60
fuzz:
	@$(call need,cmake make $(FUZZ_PACKAGES))
	@clang=$$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n1); \
	$(call need,libclang-rt-$$clang-dev)
	@[ -f build-fuzz/CMakeCache.txt ] || CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTESSARIL_GUI=OFF -DTESSARIL_FUZZ=ON -DBUILD_TESTING=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_numeric_reading fuzz_loader
	mkdir -p build-fuzz/corpus/numeric_reading build-fuzz/corpus/loader
	./build-fuzz/fuzz_numeric_reading -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus/numeric_reading fuzz/seeds/numeric_reading
	./build-fuzz/fuzz_loader -max_total_time=$(FUZZ_SECONDS) -max_len=100000 build-fuzz/corpus/loader fuzz/seeds/loader

# Installs the editor, its desktop entry, MIME type, metainfo and icons under the install
# prefix (PREFIX=... to choose another); it installs no packages.
install: configure
	cmake --build $(BUILD) -j $(JOBS) --target tessaril-editor tessaril-state
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

# The Debian package, built in build-package with Debian's hardening flags and copied into
# $(BUILD); lintian then judges it, and any error or warning fails. Not part of `make test`,
# which checks the package's files without lintian.
package:
	@$(call need,$(RUN_PACKAGES) $(PACKAGE_PACKAGES))
	@# All of Debian's hardening, binding at load time included.
	@[ -f build-package/CMakeCache.txt ] || { \
	  export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	  CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	  cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF; }
	cmake --build build-package -j $(JOBS) --target tessaril-editor tessaril-state
	rm -f build-package/*.deb
	cd build-package && umask 022 && cpack
	@# Only this package in $(BUILD), so that the README's ./build/tessaril-editor_*.deb is one file.
	mkdir -p $(BUILD) && rm -f $(BUILD)/tessaril-editor_*.deb && cp build-package/*.deb $(BUILD)/
	cd build-package && lintian --fail-on error,warning --display-info --tag-display-limit 0 *.deb
	@cd build-package && echo "Made $(BUILD)/$$(ls *.deb), and lintian passes it."

clean:
	rm -rf $(BUILD) build-bench build-fuzz build-package $(WINDOWS_BUILD)
