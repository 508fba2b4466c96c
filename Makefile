# Entry points for a fresh Debian machine: each target installs what it needs first.
BUILD ?= build
RELEASE_BUILD ?= build-release
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
# Rebuilds of an unchanged tree come from ccache. It is looked for when a
# recipe runs, after setup has installed it, so the first and later runs
# configure alike and a second run rebuilds nothing.
LAUNCHER = $$(command -v ccache >/dev/null && echo -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: setup configure build release run test bench fuzz package clean

setup:
	@bash scripts/install-deps.sh

# The test build: every internal invariant is checked.
configure: setup
	@cmake -S . -B $(BUILD) -G Ninja $(LAUNCHER) -DZW_CHECKS=ON >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# What ships: the invariants compiled out, no tests.
release: setup
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja $(LAUNCHER) -DZW_CHECKS=OFF -DZW_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

run: release
	@cd $(RELEASE_BUILD)/app && ./vantrelo

test: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Benchmarks measure what ships.
bench: release
	@bash scripts/run-benchmarks.sh $(RELEASE_BUILD)

fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DZW_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZW_CHECKS=ON $(LAUNCHER) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@bash scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Debian packages of the program and of the library, in $(RELEASE_BUILD)/.
package: release
	@cd $(RELEASE_BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(FUZZ_BUILD)
