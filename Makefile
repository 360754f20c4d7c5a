# The two commands of the README: `make run` builds and starts the viewer, `make test` builds and
# passes every test. Both install what is missing first.
JOBS ?= $(shell nproc)

.PHONY: run test build program bench deb bootstrap format

bootstrap:
	@./scripts/bootstrap.sh

build: bootstrap
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# Only the program and what it loads (the kit, the worker library, the images): no tests, no benchmarks,
# so the first window on a fresh machine comes as soon as the program is compiled.
program: bootstrap
	@cmake --preset release >/dev/null
	@cmake --build --preset program -j $(JOBS)

run: program
	./build/release/Orvane

# The suite three times: release with warnings as errors, then under the address and undefined-behaviour
# sanitizers, then its threading and end-to-end tests under the thread sanitizer (scripts/run-tests.sh).
test: bootstrap
	@JOBS=$(JOBS) ./scripts/run-tests.sh

# The Debian package of the release build, written into build/release/.
deb: build
	@cd build/release && cpack -G DEB

bench: build
	@./scripts/run-bench.sh build/release

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i
