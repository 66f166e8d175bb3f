# Front door of the build. Every build goes through a CMake preset (Ninja, ccache);
# see CMakePresets.json for the folders under build/.
#
#   make            build into build/release/bin
#   make run        install what is missing, build, play the sample's road: pack it,
#                   publish its update, start the local servers, open the player
#   make test       install what is missing, build, run the tests
#   make lint       clang-format check, clang-tidy, include directions
#   make sanitize   every test under ASan+UBSan, the threaded ones under TSan
#   make bench      build and run the benchmarks, one at a time
#   make fuzz       build the fuzz targets with clang and run each FUZZ_SECONDS
#   make script-api write docs/script-api.md from the class descriptions
#   make clean      remove build/
#
# JOBS sets the parallel compile and test jobs (default: all cores).

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CMAKE ?= cmake
CTEST ?= ctest

# ccache keys on paths relative to the checkout, so another clone hits the same cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

BUILD := $(CURDIR)/build

# Steps run in order (install, then build, then test); the parallelism is ninja's and ctest's.
.NOTPARALLEL:

.PHONY: all build run test lint format sanitize asan tsan bench fuzz script-api deps clean

all: build

deps:
	@scripts/install-deps.sh

# Configuring again is cheap and picks up changed presets; only its messages are dropped.
define configure
	@$(CMAKE) --preset $(1) $(2) >/dev/null
endef

build:
	$(call configure,release)
	$(CMAKE) --build --preset release -j $(JOBS)

# Everything it writes stays under build/sample-run; without a display the
# player runs headless and leaves build/sample-run/screenshot.png.
run: deps build
	scripts/play-sample.sh $(BUILD)/release/bin $(BUILD)/sample-run

test: deps build
	$(CTEST) --preset release -j $(JOBS)

script-api: deps build
	$(BUILD)/release/bin/quillmere-pack script-api docs/script-api.md

# clang-tidy reads the release compile database, and generated headers must exist.
lint: deps
	$(call configure,release)
	$(CMAKE) --build --preset release -j $(JOBS)
	scripts/lint.sh $(BUILD)/release $(JOBS)

# Rewrites the project's C++ files in the house style.
format:
	scripts/lint.sh --fix

sanitize: asan tsan

asan: deps
	$(call configure,asan)
	$(CMAKE) --build --preset asan -j $(JOBS)
	$(CTEST) --preset asan -j $(JOBS)

# Only the tests that qm_test marks THREADED; none yet is not a failure.
tsan: deps
	$(call configure,tsan)
	$(CMAKE) --build --preset tsan -j $(JOBS)
	@$(CTEST) --preset tsan -N | grep -q 'Total Tests: 0' && echo "make tsan: no test is labelled threaded yet" || true
	scripts/run-tsan.sh $(CTEST) --preset tsan -j $(JOBS)

bench: deps
	$(call configure,bench)
	$(CMAKE) --build --preset bench -j $(JOBS)
	@$(CTEST) --preset bench -N | grep -q 'Total Tests: 0' && echo "make bench: no benchmark yet" || true
	$(CTEST) --preset bench

fuzz: deps
	$(call configure,fuzz,-DQM_FUZZ_SECONDS=$(FUZZ_SECONDS))
	$(CMAKE) --build --preset fuzz -j $(JOBS)
	@$(CTEST) --preset fuzz -N | grep -q 'Total Tests: 0' && echo "make fuzz: no fuzz target yet" || true
	$(CTEST) --preset fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD)
