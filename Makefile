# The two commands players and developers need: `make play` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

SANITIZE_DIR ?= build-sanitize
# Sanitizer reports stop the program that made them; leaks inside the system's libraries
# (fontconfig's caches and the like) are listed in the suppressions file. Mesa's shader cache
# on disk stays off: the thread-local data it sets up makes LeakSanitizer's own thread crash
# at exit (GCC 12's runtime), and a test is better off not writing to ~/.cache anyway.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0 \
	MESA_SHADER_CACHE_DISABLE=true \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/sanitizers/lsan.supp:print_suppressions=0
# Tests that draw with Mesa (label gl) are checked for every memory error and undefined
# behaviour but not for leaks: after them LeakSanitizer's own thread now and then crashes
# on Mesa's thread-local data at exit ("Tracer caught signal 11", GCC 12's runtime).
SANITIZE_ENV_GL = $(subst detect_leaks=1,detect_leaks=0,$(SANITIZE_ENV))

.PHONY: play test test-sanitize build deps bench soak verify-windowed clean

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

# Every test again on a build with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@[ -f $(SANITIZE_DIR)/build.ninja ] || cmake -S . -B $(SANITIZE_DIR) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release -DZARVEL_SANITIZE=ON $(CMAKE_FLAGS)
	$(SANITIZE_ENV) cmake --build $(SANITIZE_DIR) -j $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) --timeout 900 \
	  -LE '^gl$$'
	$(SANITIZE_ENV_GL) ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) \
	  --timeout 900 -L '^gl$$'

bench: build
	bash scripts/bench $(BUILD_DIR)

# An hour of play under AddressSanitizer and UBSan (build-asan), windowed and headless
# (the in-process soak without sanitizers is the CMake target `soak`);
# SOAK_ARGS="--minutes 30 --windowed 2 --headless 2" changes it. Not part of `make test`.
soak: deps
	bash scripts/soak $(SOAK_ARGS)

# Autoplayed games played in their windows under a virtual display, each replay re-run
# headless: all must match (VERIFY_ARGS="--runs 100 --parallel 4"). Not part of `make test`.
verify-windowed: build
	bash scripts/verify-windowed $(VERIFY_ARGS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
