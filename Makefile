# The two commands a player and a contributor need: `make play` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
MAKEFLAGS += --no-print-directory

.PHONY: play test build release sanitize bench every-preset package package-check format deps clean

deps:
	@scripts/install-deps

release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target tavrik

sanitize: deps
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)

build: release

play: release
	./build/release/tavrik $(ARGS)

test: sanitize
	@ctest --preset sanitize

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@for b in build/release/bench/bench_*; do $$b; done

# Every preset builds every target (the tests and benchmarks too), as CI checks.
every-preset: deps
	@for p in debug release; do cmake --preset $$p >/dev/null && cmake --build --preset $$p -j $(JOBS) || exit 1; done

# The Debian package, built from the release preset: build/release/tavrik_*.deb.
package: release
	@cmake --build --preset release -j $(JOBS) --target tavrik-data
	@cd build/release && cpack -G DEB >/dev/null && ls tavrik_*.deb

# Installs the package into a throwaway root and checks what the desktop reads.
package-check: package
	@scripts/check-package build/release

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
