# The two commands a player and a contributor need: `make play` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
MAKEFLAGS += --no-print-directory

BOARD_ARGS ?=

.PHONY: board play test build release sanitize bench every-preset package package-check format format-check tidy deps clean web web-deps serve-web web-test web-e2e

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

# The online board's service on its defaults (SQLite in the XDG data folder, 127.0.0.1:8470);
# BOARD_ARGS passes options, e.g. BOARD_ARGS="--db postgresql://...".
board: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target tavrik-board
	./build/release/tavrik-board $(BOARD_ARGS)

test: sanitize
	@ctest --preset sanitize

# The inner loop: a debug build and every suite but the window and long ones (ctest labels).
.PHONY: check
check: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)
	@ctest --test-dir build/debug -LE '^(window|long)$$' -j $(JOBS) --output-on-failure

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

# The browser build: build/web/index.html and what it loads. The toolchain and the libraries
# come from Debian (scripts/install-web-deps); no compiler step reaches the network.
web-deps:
	@scripts/install-web-deps

web: web-deps
	@scripts/offline cmake --preset web >/dev/null
	@scripts/offline cmake --build --preset web -j $(JOBS) --target tavrik

# The engine, game and UI suites compiled for the browser and run under node.
web-test: web-deps
	@scripts/offline cmake --preset web >/dev/null
	@scripts/offline cmake --build --preset web -j $(JOBS)
	@scripts/offline ctest --preset web --no-tests=error

# The board's page in headless Chromium, served by tavrik-board on a seeded database.
.PHONY: board-e2e
board-e2e: deps
	@scripts/install-web-deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target tavrik-board
	@cd tests/web && node --test board.test.mjs

# The page in headless Chromium as a phone: a run by touch, a reload, both orientations; then
# as an installed app (tests/web/phone.test.mjs): offline, an update, the back button, the notch.
web-e2e: web
	@cd tests/web && node --test e2e.test.mjs phone.test.mjs

# The page served compressed on this machine; HOST=0.0.0.0 for a phone on the same network.
WEB_PORT ?= 8080
HOST ?= 127.0.0.1
serve-web: web
	@scripts/serve-web --host $(HOST) --port $(WEB_PORT)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails on any tracked C++ file that `make format` would change, as CI checks.
format-check:
	@clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

# clang-tidy with the checked-in .clang-tidy over the sources, from the debug preset's compile
# database. GCC's own warning options there are unknown to clang and are not reported.
tidy: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug --target game_text_tables >/dev/null
	@run-clang-tidy -p build/debug -j $(JOBS) -quiet -extra-arg=-Wno-unknown-warning-option \
	  "$(CURDIR)/src/"

clean:
	rm -rf build
