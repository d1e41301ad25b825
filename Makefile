# The two entry points a fresh Debian machine needs: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: run test setup build build-asan bench fuzz format clean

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

test: build build-asan
	ctest --preset default -j $(JOBS)
	ctest --preset asan -j $(JOBS)
	bash scripts/fuzz.sh

bench: setup
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	bash scripts/bench.sh build/bench

format:
	find platform ads game apps tests bench -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf build
