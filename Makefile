# Thin wrapper over the CMake presets. Every target installs missing packages first.
.PHONY: deps build demo test bench clean format

JOBS ?= $(shell nproc)
DEMO_DIR ?= DEMO

deps:
	@scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The main job: the engine in ZOOM mode on a copy of the shipped example working directory
# (build/demo/DEMO), so that the results never land in the source tree.
demo: build
	rm -rf build/demo && mkdir -p build/demo && cp -r examples/$(DEMO_DIR) build/demo/
	cd build/demo && LUMAVERT_NOWAIT=1 QT_QPA_PLATFORM=offscreen LUMAVERT_GUIDANCE=off \
	  ../release/bin/LUMAVERT $(DEMO_DIR) ZOOM 256 101 NoRays </dev/null
	@echo
	@echo "Results of the demo run are in build/demo/$(DEMO_DIR):"
	@ls -l build/demo/$(DEMO_DIR)

test: deps
	cmake --preset test
	cmake --build --preset test -j $(JOBS)
	ctest --preset test

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
