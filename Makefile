# Quick start: `make run` opens the editor, `make test` builds and runs every test.
# On a fresh Debian machine each target first installs what the build needs.

BUILD      ?= build
JOBS       ?= $(shell nproc)
# Packages the build, the tests and the editor need.
PACKAGES   := cmake g++ make pkg-config googletest libgtest-dev libbenchmark-dev \
              qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev fonts-liberation \
              xvfb xauth xdotool x11-utils libx11-dev clang libclang-rt-14-dev \
              e2fsprogs util-linux mount
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps configure build run test bench fuzz crashtest powercut install clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/tessaril-editor

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@[ -f build-bench/CMakeCache.txt ] || cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTESSARIL_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@# A missed goal shows as an ignored error and does not stop the benchmarks after it.
	-./build-bench/document_bench
	@[ ! -x bench/startup_bench.sh ] || bench/startup_bench.sh build-bench

# Saves killed with SIGKILL at random instants: KILLS per way of saving (replace, named
# temporary, in place). `make test` runs 100 of each.
KILLS ?= 1000
crashtest: configure
	cmake --build $(BUILD) -j $(JOBS) --target crash_test save_once
	./$(BUILD)/crash_test --driver ./$(BUILD)/save_once --kills $(KILLS) --folder $(BUILD)/crash-test

# Power cuts right after saves, SAVES for each way of saving: root, an ext4 image on a loop
# device. Not part of `make test`.
SAVES ?= 10
powercut: configure
	cmake --build $(BUILD) -j $(JOBS) --target save_once
	$(SUDO) bash tests/crash/powercut.sh ./$(BUILD)/save_once $(SAVES)

FUZZ_SECONDS ?= 60
fuzz: deps
	@[ -f build-fuzz/CMakeCache.txt ] || CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTESSARIL_GUI=OFF -DTESSARIL_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_numeric_reading fuzz_loader
	mkdir -p build-fuzz/corpus/numeric_reading build-fuzz/corpus/loader
	./build-fuzz/fuzz_numeric_reading -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus/numeric_reading fuzz/seeds/numeric_reading
	./build-fuzz/fuzz_loader -max_total_time=$(FUZZ_SECONDS) -max_len=24000 build-fuzz/corpus/loader fuzz/seeds/loader

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) build-bench build-fuzz
