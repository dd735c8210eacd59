# Thin wrapper over the CMake presets. Every target installs missing packages first.
.PHONY: deps build demo test test-engine explore fuzz bench clean format

# Builds and tests run one job per processor: more only make the engine runs' worker threads
# wait for each other's processors.
JOBS ?= $(shell nproc)
# The ctest preset of make test: `test` runs every case; CI runs `test-ci`, which leaves the engine
# runs' plain value sweeps to make test-engine (they run there in Release, where a run costs a
# tenth of its time under the sanitizers).
TEST_PRESET ?= test
DEMO_DIR ?= DEMO

# Each target installs only what it needs: building and running, or that plus what only the
# tests, the fuzzing harnesses or the benchmarks use.
deps:
	@scripts/install-deps build

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The main job: the engine in ZOOM mode on a copy of the shipped example working directory
# (build/demo/DEMO), so that the results never land in the source tree.
demo: build
	rm -rf build/demo && mkdir -p build/demo && cp -r examples/$(DEMO_DIR) build/demo/
	cd build/demo && LUMAVERT_CONSOLE=terminal LUMAVERT_NOWAIT=1 QT_QPA_PLATFORM=offscreen \
	  LUMAVERT_GUIDANCE=off \
	  ../release/bin/LUMAVERT $(DEMO_DIR) ZOOM 256 101 NoRays </dev/null
	@echo
	@echo "The demo ran examples/$(DEMO_DIR)/COMMAND.DAT in ZOOM mode: BEAM (a Gaussian beam of 1/e"
	@echo "radius 100 wavelengths, linear at 45 degrees), LENS PFOC (NA 0.1, FL 4000, APRX) to the"
	@echo "focal plane, PLOT of the focal intensity over -50..50 wavelengths."
	@echo "Plot data files (101 x 101 intensities of the X and Y components):"
	@ls build/demo/$(DEMO_DIR)/IX01.DAT build/demo/$(DEMO_DIR)/IY01.DAT 2>/dev/null || echo "  (none written)"
	@echo "Session log: build/demo/$(DEMO_DIR)/SESSION.DAT"

test:
	@scripts/install-deps test
	scripts/check-format
	scripts/check-layers
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	ctest --preset $(TEST_PRESET) -j $(JOBS)

# The engine alone, as a machine without Qt builds it (FFTW only): Release, the engine's tests.
test-engine:
	@scripts/install-deps test
	cmake --preset engine
	cmake --build --preset engine -j $(JOBS)
	ctest --preset engine -j $(JOBS)

# Every property (test suites named *Properties) with fresh seeds and EXPLORE_CASES cases each,
# in a Release build of both programs and their tests; each failure prints its shrunk case.
EXPLORE_CASES ?= 2000
explore:
	@scripts/install-deps test
	cmake --preset explore
	cmake --build --preset explore -j $(JOBS)
	EXPLORE_CASES=$(EXPLORE_CASES) scripts/explore build/explore/bin

# The libFuzzer harnesses (clang, ASan, UBSan), each run for FUZZ_SECONDS on a copy of its seeds.
FUZZ_SECONDS ?= 30
FUZZ_SEED ?=
fuzz:
	@scripts/install-deps fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_harnesses
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_SEED=$(FUZZ_SEED) scripts/run-fuzz

bench:
	@scripts/install-deps bench
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bin/bench_*; do if [ -x "$$b" ]; then "$$b" || exit 1; fi; done

format:
	git ls-files '*.cpp' '*.h' '*.inc' | xargs clang-format -i

clean:
	rm -rf build
