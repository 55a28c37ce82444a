# The two commands players and developers need: `make play` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test build deps bench soak clean

deps:
	@bash scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

play: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target zarvel_play
	bash scripts/play $(BUILD_DIR)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS) --timeout 600

bench: build
	bash scripts/bench $(BUILD_DIR)

# An hour of play under AddressSanitizer and UBSan (build-asan), windowed and headless
# (the in-process soak without sanitizers is the CMake target `soak`);
# SOAK_ARGS="--minutes 30 --windowed 2 --headless 2" changes it. Not part of `make test`.
soak: deps
	bash scripts/soak $(SOAK_ARGS)

clean:
	rm -rf $(BUILD_DIR)
