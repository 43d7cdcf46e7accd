# Pagora: the two commands of the README, and a few for developers.
#
#   make run    install what is missing, build, start Pagora
#   make test   install what is missing, build, run every test through CTest

BUILD     ?= build
BUILDTYPE ?= RelWithDebInfo
JOBS      ?= $(shell nproc)
SAMPLE    := $(BUILD)/samples/Holiday/Holiday.kst

.PHONY: all deps configure build run test clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILDTYPE)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/run.sh $(BUILD) $(SAMPLE)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# Fuzzing: a clang build with libFuzzer; FUZZ_SECONDS per target, FUZZERS to
# run only some (names without _fuzzer). Findings land in $(FUZZ_BUILD)/.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZERS      ?= $(patsubst fuzz/%_fuzzer.cpp,%,$(wildcard fuzz/*_fuzzer.cpp))
# A photo may decode to 512 MB, more in transit: above libFuzzer's 2 GB default.
FUZZ_FLAGS   ?= -rss_limit_mb=4096
.PHONY: fuzz
fuzz: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DPAGORA_FUZZ=ON -DPAGORA_BUILD_TESTS=OFF -DPAGORA_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(addsuffix _fuzzer,$(FUZZERS))
	@for name in $(FUZZERS); do \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$name; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  LSAN_OPTIONS=suppressions=$(SUPPRESSIONS)/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  $(FUZZ_BUILD)/fuzz/$${name}_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_FLAGS) \
	    -artifact_prefix=$(FUZZ_BUILD)/$$name- $(FUZZ_BUILD)/corpus/$$name fuzz/corpus/$$name || exit 1; \
	done

# Sanitizer builds, each in its own folder. SANITIZE_TESTS names the test
# executables to build and run (each carries its name as a CTest label);
# empty means the whole suite. Every finding fails the run; the leak
# reports of system libraries are suppressed in tools/sanitizers/.
ASAN_BUILD     ?= build-asan
TSAN_BUILD     ?= build-tsan
SANITIZE_TESTS ?=
# The threaded parts: the publish worker, opening and publishing through the
# model, the program's own publish command, and the window (opening a
# project on a worker, the photo list's thumbnail pool, messages from
# workers).
TSAN_TESTS     ?= test_publish test_faults test_app test_page test_program test_ui test_ui_gui
empty :=
space := $(empty) $(empty)
sanitize_labels = $(if $(strip $(1)),-L '^($(subst $(space),|,$(strip $(1))))$$')
sanitize_targets = $(if $(strip $(1)),--target $(1))
SUPPRESSIONS := $(CURDIR)/tools/sanitizers
ASAN_ENV := ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$(SUPPRESSIONS)/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$(SUPPRESSIONS)/ubsan.supp
TSAN_ENV := TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(SUPPRESSIONS)/tsan.supp

.PHONY: test-asan test-tsan
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGORA_SANITIZE=ON \
	  -DPAGORA_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS) $(call sanitize_targets,$(SANITIZE_TESTS))
	cd $(ASAN_BUILD) && $(ASAN_ENV) QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j $(JOBS) $(call sanitize_labels,$(SANITIZE_TESTS))

test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAGORA_SANITIZE_THREAD=ON \
	  -DPAGORA_BUILD_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) $(call sanitize_targets,$(TSAN_TESTS))
	cd $(TSAN_BUILD) && $(TSAN_ENV) QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j $(JOBS) $(call sanitize_labels,$(TSAN_TESTS))
