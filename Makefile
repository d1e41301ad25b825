# The two entry points a fresh Debian machine needs: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: run test setup build build-asan build-bench bench check-format fuzz format clean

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

# Builds the benchmarks without running them, so a preset that does not build cannot land.
build-bench: setup
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)

check-format: setup
	bash scripts/check-format.sh

# The format check runs first (cheapest); the bench preset is built but not run.
test: check-format
	$(MAKE) build build-asan build-bench
	ctest --preset default -j $(JOBS)
	ctest --preset asan -j $(JOBS)
	JOBS=$(JOBS) bash scripts/fuzz.sh

bench: build-bench
	bash scripts/bench.sh build/bench

format:
	git ls-files -- '*.cpp' '*.hpp' | xargs clang-format -i

clean:
	rm -rf build
