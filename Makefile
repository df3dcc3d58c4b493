# Zembra: `make run DATA=/path/to/game` builds the program and starts it on that game's files (without
# DATA on the demo data set),
# `make test` builds with sanitizers and runs every test. Each goal first installs what is missing
# (scripts/install-deps). README.md says what each goal writes.

BUILD      ?= build
DATA       ?=
FUZZ_SECONDS ?= 30
FUZZ_PARALLEL ?= 1
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
# intercept_tls_get_addr=0: the leak checker's record of dynamic TLS (the GL driver's, which is
# loaded with dlopen) can hold a bogus range that crashes its scan at exit; without the record it
# does not scan those blocks.
TEST_ENV   := SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
              ASAN_OPTIONS=intercept_tls_get_addr=0 \
              LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
              UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps run launcher test bench fuzz fuzz-long tsan clean

all: test

deps:
	@bash scripts/install-deps

# Without DATA the program plays a demo data set that the build writes (not one of the games): the
# first demo, or with GAME=orvane the second one, in the fifth game's formats. It plays from a copy in
# the player's data folder, where its log, options and saves outlive `make clean`; the copy is
# written again when it is missing or older than the generator.
GAME       ?=
DEMO_ROOT  := $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/Zembra/UserData
DEMO_HOME  ?= $(DEMO_ROOT)/$(if $(filter orvane,$(GAME)),OrvaneDemo,Demo)
DEMO_MAKER := $(BUILD)/release/tools/demo/makeDemo
DEMO_BUILT := $(BUILD)/release/$(if $(filter orvane,$(GAME)),demo-orvane,demo)
DEMO_MARK  := $(if $(filter orvane,$(GAME)),PURSUIT.PAK,OBR_RESS.PAK)
DEMO_GOAL  := $(if $(filter orvane,$(GAME)),demoOrvaneData,demoData)
run: deps
	cmake -S . -B $(BUILD)/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZEMBRA_TESTS=OFF
	cmake --build $(BUILD)/release --target Zembra $(if $(DATA),,$(DEMO_GOAL))
	@$(if $(DATA),,if [ ! -e "$(DEMO_HOME)/$(DEMO_MARK)" ] || [ "$(DEMO_MAKER)" -nt "$(DEMO_HOME)/$(DEMO_MARK)" ]; then \
	  mkdir -p "$(DEMO_HOME)" && cp -R "$(DEMO_BUILT)/." "$(DEMO_HOME)/" && \
	  echo "make run: the demo copied to $(DEMO_HOME)"; fi)
	@$(if $(DATA),,echo "make run: no DATA=/path/to/game given: Zembra plays the demo in $(DEMO_HOME)")
	$(BUILD)/release/ZembraSource/game/Zembra --data "$(if $(DATA),$(DATA),$(DEMO_HOME))"

# The launcher with the second demo as Orvane's data folder: the demo is copied as for
# `make run GAME=orvane`, launcher.cfg (in the launcher's files folder) names that copy, and the
# launcher runs from a folder where the game program (which it starts) lies beside it.
LAUNCHER_CFG := $(patsubst %/UserData,%,$(DEMO_ROOT))/launcher.cfg
ORVANE_DEMO_HOME := $(DEMO_ROOT)/OrvaneDemo
launcher: deps
	cmake -S . -B $(BUILD)/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZEMBRA_TESTS=OFF
	cmake --build $(BUILD)/release --target Zembra ZembraLauncher demoOrvaneData
	@if [ ! -e "$(ORVANE_DEMO_HOME)/PURSUIT.PAK" ] || [ "$(DEMO_MAKER)" -nt "$(ORVANE_DEMO_HOME)/PURSUIT.PAK" ]; then \
	  mkdir -p "$(ORVANE_DEMO_HOME)" && cp -R "$(BUILD)/release/demo-orvane/." "$(ORVANE_DEMO_HOME)/" && \
	  echo "make launcher: the second demo copied to $(ORVANE_DEMO_HOME)"; fi
	@mkdir -p "$(dir $(LAUNCHER_CFG))" && touch "$(LAUNCHER_CFG)" && \
	  grep -v '^orvane.dataFolder' "$(LAUNCHER_CFG)" > "$(LAUNCHER_CFG).new"; \
	  echo 'orvane.dataFolder = "$(ORVANE_DEMO_HOME)"' >> "$(LAUNCHER_CFG).new" && mv "$(LAUNCHER_CFG).new" "$(LAUNCHER_CFG)" && \
	  echo "make launcher: $(LAUNCHER_CFG) names the demo as Orvane's data folder"
	@mkdir -p $(BUILD)/release/launcher-play && cp $(BUILD)/release/ZembraSource/launcher/ZembraLauncher $(BUILD)/release/launcher-play/ && \
	  ln -sf $(abspath $(BUILD)/release/ZembraSource/game/Zembra) $(BUILD)/release/launcher-play/Zembra
	$(BUILD)/release/launcher-play/ZembraLauncher

test: deps
	cmake -S . -B $(BUILD)/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBRA_SANITIZE=address,undefined
	cmake --build $(BUILD)/test
	$(TEST_ENV) ctest --test-dir $(BUILD)/test --output-on-failure -j$(JOBS)

# ThreadSanitizer build of the tests of every program with threads (label tsan); a race ends the
# program that has it (also the game program started by the start-up tests).
tsan: deps
	cmake -S . -B $(BUILD)/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBRA_SANITIZE=thread
	cmake --build $(BUILD)/tsan
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TSAN_OPTIONS=halt_on_error=1:suppressions=$(CURDIR)/tests/sanitizers/tsan.supp \
	  ctest --test-dir $(BUILD)/tsan --output-on-failure -j$(JOBS) -L tsan

bench: deps
	cmake -S . -B $(BUILD)/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZEMBRA_TESTS=OFF -DZEMBRA_BENCH=ON
	cmake --build $(BUILD)/bench
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy bash bench/runAll $(BUILD)/bench

# Every fuzz program FUZZ_SECONDS long, FUZZ_PARALLEL at a time; one summary line per program.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBRA_TESTS=OFF -DZEMBRA_FUZZ=ON
	cmake --build $(BUILD)/fuzz
	bash fuzz/runAll $(BUILD)/fuzz $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

# The long run: every fuzz program for 10 minutes, 4 at a time.
fuzz-long:
	$(MAKE) fuzz FUZZ_SECONDS=600 FUZZ_PARALLEL=4

clean:
	rm -rf $(BUILD)
