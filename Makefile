# One command per job. `make test` sets up a fresh Debian 12 machine, builds and runs every test.
JOBS ?= $(shell nproc)
# Tests wait (sockets, timers, a browser) for about half their time: twice as many run as there are cores.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
PRESET ?= ci

.PHONY: deps configure build test run bench asan includes format clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake --preset $(PRESET)

build: configure
	cmake --build --preset $(PRESET) -j $(JOBS)

test: build
	ctest --preset $(PRESET) -j $(TEST_JOBS)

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

# A test of the sanitizer build holds up to about 1.5 GB: no more of them run at once than the memory
# available holds, whatever TEST_JOBS says (2 x nproc of them thrash the page cache on most machines).
ASAN_TEST_JOBS = $(shell mem=$$(awk '/^MemAvailable:/ {print int($$2 / 1572864)}' /proc/meminfo); \
	jobs=$(TEST_JOBS); [ "$$mem" -ge 1 ] || mem=1; echo $$(( jobs < mem ? jobs : mem )))

asan:
	$(MAKE) test PRESET=asan TEST_JOBS=$(ASAN_TEST_JOBS)

# Every source and header compiled alone (what a unity batch hides); records the commit when all pass.
includes: build
	python3 scripts/check_includes.py --build-dir build/$(PRESET) --all --write-marker --jobs $(JOBS)

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
