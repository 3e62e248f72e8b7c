# Top-level entry points. Every target first installs what is missing, then
# configures and builds into build/. `make help` lists them.
BUILD ?= build
TYPE  ?= RelWithDebInfo
JOBS  ?= $(shell nproc)
PREFIX ?= /usr/local
DESTDIR ?=

# Quiet by default: no make directory lines, no configure chatter, no line
# per finished target; the build shows one line per file it makes.
# VERBOSE=1 shows everything, every command in full.
MAKEFLAGS += --no-print-directory
ifeq ($(VERBOSE),)
QUIET = >/dev/null
TARGET_MESSAGES = -DCMAKE_TARGET_MESSAGES=OFF
else
TARGET_MESSAGES = -DCMAKE_TARGET_MESSAGES=ON
endif
# WERROR=ON (the CI builds): a compiler warning fails the build.
WERROR ?= OFF

.PHONY: all help setup configure build run run-dir test bench demo fuzz clean dist run-install run-pc frames-demo \
        sanitize lint install uninstall deb web web-site serve-web bench-web

all: build

help:
	@echo "make [TARGET] [JOBS=N] [BUILD=DIR] [VERBOSE=1]  (each installs what is missing)"
	@echo "  build         build everything into $(BUILD)/ (the default)"
	@echo "  run           TINTA in a window; drive C is $(BUILD)/run/, with BESTHUES"
	@echo "  run-pc        the PC at its DOS prompt in a window, the disks in drive A"
	@echo "  run-install   INSTALL in a window on the distribution disks (Ctrl+F4: disk 2)"
	@echo "  frames-demo   the sample animation played in a window"
	@echo "  demo          TINTA headless on tools/demo.keys: shots, WAV, trace"
	@echo "  dist          the distribution disks in $(BUILD)/dist/, and their images"
	@echo "  test          build, then run every test (ctest)"
	@echo "  sanitize      every test again with the address and undefined sanitizers"
	@echo "  lint          clang-format's check and clang-tidy (LINT_ALL=1: tests too)"
	@echo "  fuzz          the fuzzers for FUZZ_SECONDS=$(FUZZ_SECONDS) each"
	@echo "  bench         the benchmarks, each group explained first"
	@echo "  web           the programs in a web page, $(BUILD)/web/ (emscripten)"
	@echo "  serve-web     that page served on http://127.0.0.1:8080/"
	@echo "  bench-web     the web page's load, key and idle times, beside the window's"
	@echo "  install       install under PREFIX=$(PREFIX) (DESTDIR=DIR: a staged install)"
	@echo "  uninstall     remove what install put under the same PREFIX and DESTDIR"
	@echo "  deb           the Debian package $(BUILD)/reelsmith_VERSION_ARCH.deb"
	@echo "  clean         remove $(BUILD)/ and $(SANITIZE_BUILD)/"
	@echo "  help          this list"

setup:
	@tools/setup-deps

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(TYPE) -DWERROR=$(WERROR) $(TARGET_MESSAGES) $(QUIET)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The programs, their data, the manual pages, the desktop entry and icons,
# and libhlsdac under $(DESTDIR)$(PREFIX); uninstall removes the same files.
install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	@echo "Installed under $(DESTDIR)$(PREFIX); make uninstall PREFIX=$(PREFIX)$(if $(DESTDIR), DESTDIR=$(DESTDIR)) removes it."

uninstall: build
	@tools/uninstall $(BUILD) "$(DESTDIR)" "$(PREFIX)"

# CPack's words are shown when it fails (or with VERBOSE=1).
deb: build
ifeq ($(VERBOSE),)
	@cd $(BUILD) && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
else
	cd $(BUILD) && cpack -G DEB
endif
	@ls $(BUILD)/reelsmith_*.deb

# TINTA in a window. Only TINTA is built; it runs in its own working
# directory, mounted as drive C.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target tinta
	@$(MAKE) --no-print-directory run-dir
	@cd $(RUN_DIR) && $(abspath $(BUILD))/tinta --drive C=.

# make run's working directory, made when missing. It gets a copy of the
# sample library BESTHUES when it has none: a BESTHUES there (a file, a
# directory or a link) is the user's and stays as it is.
RUN_DIR = $(BUILD)/run
run-dir:
	@mkdir -p $(RUN_DIR)
	@[ -e $(RUN_DIR)/BESTHUES ] || [ -L $(RUN_DIR)/BESTHUES ] || cp data/BESTHUES $(RUN_DIR)/BESTHUES
	@echo "TINTA: drive C is $(RUN_DIR)/ (the sample library BESTHUES is there)"

# The two distribution disks: $(BUILD)/dist/DISK1 and DISK2.
dist: configure
	@cmake --build $(BUILD) -j $(JOBS) --target dist

# INSTALL in a window on the two disks, into a fresh drive C under $(BUILD).
INSTALL_TARGET = $(BUILD)/install-target
run-install: dist
	@cmake --build $(BUILD) -j $(JOBS) --target reelsmith_install
	@rm -rf $(INSTALL_TARGET) && mkdir -p $(INSTALL_TARGET)
	@echo "INSTALL runs with DISK1 in drive A and DISK2 waiting; drive C is $(INSTALL_TARGET)."
	@echo "When it asks for disk 2, press Ctrl+F4: that takes disk 1 out of drive A and puts disk 2 in."
	$(BUILD)/reelsmith-install --drive A=$(BUILD)/dist/DISK1,$(BUILD)/dist/DISK2 --drive C=$(INSTALL_TARGET)

# The PC at its DOS prompt in a window, with DISK1 in drive A (DISK2 goes in
# at Ctrl+F4) and a drive C of its own, kept between runs: A: and INSTALL
# install the product onto it, CD \RV and TINTA run the editor.
PC_DRIVE_C = $(BUILD)/pc-drive-c
run-pc: dist
	@cmake --build $(BUILD) -j $(JOBS) --target reelsmith_pc
	@mkdir -p $(PC_DRIVE_C)
	@echo "reelsmith-pc: DISK1 in drive A (Ctrl+F4 puts in DISK2), drive C is $(PC_DRIVE_C)/ (kept between runs); type A: then INSTALL, EXIT ends."
	@$(BUILD)/reelsmith-pc --drive A=$(BUILD)/dist/DISK1,$(BUILD)/dist/DISK2 --drive C=$(PC_DRIVE_C)

# TINTA headless on the demo key script: shots, WAV and trace in $(BUILD)/demo/.
demo: configure
	@tools/demo $(BUILD)

# The sample animation, build/sample/SHOT_000.SNP to SHOT_026.SNP, played in
# the window at 10 frames a second: Space pauses, Esc or q ends.
frames-demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target frames sample_frames
	$(BUILD)/frames play $(BUILD)/sample/SHOT_*.SNP

# The web site in $(BUILD)/web/: the programs in a web page, with the sample
# library, the sample animation and the distribution disks.
web: configure
	@$(MAKE) --no-print-directory web-site

web-site:
	@cmake --build $(BUILD) -j $(JOBS) --target dist sample_frames
	@JOBS=$(JOBS) tools/build-web $(BUILD)

# The web site served on http://127.0.0.1:8080/ by Python's http.server.
serve-web: web
	@tools/serve-web $(BUILD)/web

# The web page's tests run on the site built here; without emscripten they
# skip.
test: build
	@if command -v emcmake >/dev/null 2>&1; then $(MAKE) --no-print-directory web-site; \
	 else echo "make test: emscripten is missing, so the web page's tests skip (tools/setup-deps installs it)"; fi
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Each group's explanation is the opening comment of its file in bench/.
bench: build
	@for f in bench/*_bench.cpp; do \
	  name=$$(basename $$f _bench.cpp); \
	  echo "$$name:"; sed -n '/^\/\//!q; s|^// *|  |p' $$f; \
	done
	@echo
	$(BUILD)/benchmarks

# The web page's load time, key to picture, idle processor use and size,
# beside the native window's (headless Chromium).
# Debian's python3, for which python3-websocket is installed.
WEB_PYTHON := $(shell [ -x /usr/bin/python3 ] && echo /usr/bin/python3 || echo python3)
bench-web: web
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@$(WEB_PYTHON) bench/web_bench.py --site $(BUILD)/web --build $(BUILD)

# The whole test suite built with the address and undefined-behaviour
# sanitizers into $(SANITIZE_BUILD); a fault or a leak fails the test.
# SIGSEGV stays the program's (a crash still ends it with that signal), so
# that the tests of how a program ends on signals see what users get.
SANITIZE_BUILD ?= build-sanitize
sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DWERROR=$(WERROR) \
	  $(TARGET_MESSAGES) $(QUIET)
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:handle_segv=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(abspath tools/lsan_suppressions.txt):print_suppressions=0 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# Every C++ file against .clang-format, and clang-tidy (.clang-tidy) over
# the programs' and libraries' sources, from the build's
# compile_commands.json; LINT_ALL=1 takes the tests and benchmarks too.
LINT_ALL ?=
lint: configure
	@tools/lint $(BUILD) $(JOBS) $(if $(LINT_ALL),--all)

# The fuzz targets of fuzz/, built with clang into $(BUILD)/fuzz, each for
# a bounded time; the end is one line per target (its raw output stays in
# $(BUILD)/fuzz/logs/). make test runs this target with FUZZ_ARGS=--smoke,
# for a few seconds each.
FUZZ_SECONDS ?= 60
FUZZ_ARGS ?=
fuzz: setup
	@tools/fuzz --seconds $(FUZZ_SECONDS) --jobs $(JOBS) --build $(BUILD)/fuzz $(FUZZ_ARGS)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
