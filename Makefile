# One command per job. `make test` sets up a fresh Debian 12 machine, builds and runs every test.
JOBS ?= $(shell nproc)
PRESET ?= ci

.PHONY: deps configure build test run bench asan format clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(JOBS)

# The register in a window on this computer's display (under no display: `xvfb-run make run`). Its data lives
# in the user's documents folder, or in VENQUIL_DOCUMENTS_DIR when that is set.
run: deps
	cmake --preset dev
	cmake --build --preset dev --target venquil -j $(JOBS)
	./build/dev/src/runner/venquil --windowed

bench: deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	./build/bench/bench/venquil_bench

asan:
	$(MAKE) test PRESET=asan

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
