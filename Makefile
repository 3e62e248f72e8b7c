# Top-level entry points. Every target first installs what is missing, then
# configures and builds into build/.
BUILD ?= build
TYPE  ?= RelWithDebInfo
JOBS  ?= $(shell nproc)

.PHONY: all setup configure build run test bench demo fuzz clean

all: build

setup:
	@tools/setup-deps

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/tinta

# TINTA headless on the demo key script: shots, WAV and trace in $(BUILD)/demo/.
demo: configure
	@tools/demo $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	$(BUILD)/benchmarks

# The library file fuzzer, built with clang into $(BUILD)/fuzz, for a bounded
# time. make test runs this target with FUZZ_ARGS=--smoke: a few seconds on
# the seed corpus.
FUZZ_SECONDS ?= 60
FUZZ_ARGS ?=
fuzz: setup
	@tools/fuzz --seconds $(FUZZ_SECONDS) --build $(BUILD)/fuzz $(FUZZ_ARGS)

clean:
	rm -rf $(BUILD)
