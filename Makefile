# The two entry points a fresh Debian machine needs: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: run test test-arm64 setup build build-asan bench check-format fuzz format clean

setup:
	bash scripts/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

build-asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

run: build
	bash scripts/run.sh build/default

check-format: setup
	bash scripts/check-format.sh

# The format check runs first (cheapest). The default build holds the benchmarks too, so they
# are built (not run) by every test run and cannot stop building unnoticed.
test: check-format
	$(MAKE) build build-asan
	ctest --preset default -j $(JOBS)
	ctest --preset asan -j $(JOBS)
	JOBS=$(JOBS) bash scripts/fuzz.sh

# The phones' processor: cross-built for aarch64 and run under qemu-user (installs the cross
# compiler, the emulator and the :arm64 packages).
test-arm64: setup
	JOBS=$(JOBS) bash scripts/test-arm64.sh

bench: build
	bash scripts/bench.sh build/default

format:
	git ls-files -- '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf build
