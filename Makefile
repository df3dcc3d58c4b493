# Zembra: `make run DATA=/path/to/game` builds the program and starts it on that game's files (without
# DATA on the demo data set),
# `make test` builds with sanitizers and runs every test. Each goal first installs what is missing
# (scripts/install-deps). README.md says what each goal writes.

BUILD      ?= build
DATA       ?=
FUZZ_SECONDS ?= 30
FUZZ_PARALLEL ?= 1
# The cores this process may run on (its CPU affinity), whatever OMP_NUM_THREADS and OMP_THREAD_LIMIT,
# which nproc honours, say of a program's OpenMP threads.
JOBS       ?= $(shell env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
CMAKE_GEN  := -G Ninja
# A word for the shell, whatever the checkout's path holds (spaces, quotes): $(call shellWord,text).
shellWord   = '$(subst ','\'',$(1))'
# CMake is given the checkout by a path it can take (scripts/checkoutForCMake): where the checkout's
# path holds a character that CMake 3.25 writes unescaped into its own scripts (a double quote, a
# backslash, a semicolon, a dollar sign), a link to it in ~/.cache/Zembra/checkouts; the build
# folders stay in the checkout, reached through the link. TREE is that path, BUILT the build folder
# as CMake, CTest and the runners are given it (BUILD itself where no link is needed).
TREE       := $(shell sh scripts/checkoutForCMake $(call shellWord,$(CURDIR)) \
                $(call shellWord,$(if $(XDG_CACHE_HOME),$(XDG_CACHE_HOME),$(HOME)/.cache)/Zembra/checkouts))
LINKED     := $(subst $(CURDIR),,$(TREE))
BUILT      := $(if $(and $(LINKED),$(filter-out /%,$(firstword $(BUILD)))),$(TREE)/$(BUILD),$(BUILD))
SOURCE     := $(if $(LINKED),$(TREE),.)
# A path made absolute without splitting it at its spaces (as abspath does): $(call absolute,path).
absolute    = $(if $(filter /%,$(firstword $(1))),$(1),$(CURDIR)/$(1))
# A path in a sanitizer's options, which end a value at a space or a colon unless it is quoted.
sanitizerPath = "$(1)"
# intercept_tls_get_addr=0: the leak checker's record of dynamic TLS (the GL driver's, which is
# loaded with dlopen) can hold a bogus range that crashes its scan at exit; without the record it
# does not scan those blocks.
TEST_ENV   := SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
              ASAN_OPTIONS=intercept_tls_get_addr=0 \
              LSAN_OPTIONS=$(call shellWord,suppressions=$(call sanitizerPath,$(TREE)/tests/sanitizers/lsan.supp):print_suppressions=0) \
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
ZEMBRA_FILES := $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/Zembra
DEMO_ROOT  := $(ZEMBRA_FILES)/UserData
DEMO_HOME  ?= $(DEMO_ROOT)/$(if $(filter orvane,$(GAME)),OrvaneDemo,Demo)
DEMO_MAKER := $(BUILT)/release/tools/demo/makeDemo
DEMO_BUILT := $(BUILT)/release/$(if $(filter orvane,$(GAME)),demo-orvane,demo)
DEMO_MARK  := $(if $(filter orvane,$(GAME)),PURSUIT.PAK,OBR_RESS.PAK)
DEMO_GOAL  := $(if $(filter orvane,$(GAME)),demoOrvaneData,demoData)
run: deps
	cmake -S $(call shellWord,$(SOURCE)) -B $(call shellWord,$(BUILT)/release) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZEMBRA_TESTS=OFF
	cmake --build $(call shellWord,$(BUILT)/release) --target Zembra $(if $(DATA),,$(DEMO_GOAL))
	@$(if $(DATA),,home=$(call shellWord,$(DEMO_HOME)); maker=$(call shellWord,$(DEMO_MAKER)); \
	  if [ ! -e "$$home/$(DEMO_MARK)" ] || [ "$$maker" -nt "$$home/$(DEMO_MARK)" ]; then \
	  mkdir -p "$$home" && cp -R $(call shellWord,$(DEMO_BUILT))/. "$$home/" && \
	  echo "make run: the demo copied to $$home"; fi)
	@$(if $(DATA),,echo "make run: no DATA=/path/to/game given: Zembra plays the demo in "$(call shellWord,$(DEMO_HOME)))
	$(call shellWord,$(BUILT)/release/ZembraSource/game/Zembra) --data $(call shellWord,$(if $(DATA),$(DATA),$(DEMO_HOME)))

# The launcher with the second demo as Orvane's data folder: the demo is copied as for
# `make run GAME=orvane`, launcher.cfg (in the launcher's files folder) names that copy, and the
# launcher runs from a folder where the game program (which it starts) lies beside it.
LAUNCHER_CFG := $(ZEMBRA_FILES)/launcher.cfg
ORVANE_DEMO_HOME := $(DEMO_ROOT)/OrvaneDemo
LAUNCHER_PLAY := $(BUILT)/release/launcher-play
launcher: deps
	cmake -S $(call shellWord,$(SOURCE)) -B $(call shellWord,$(BUILT)/release) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZEMBRA_TESTS=OFF
	cmake --build $(call shellWord,$(BUILT)/release) --target Zembra ZembraLauncher demoOrvaneData
	@home=$(call shellWord,$(ORVANE_DEMO_HOME)); maker=$(call shellWord,$(DEMO_MAKER)); \
	  if [ ! -e "$$home/PURSUIT.PAK" ] || [ "$$maker" -nt "$$home/PURSUIT.PAK" ]; then \
	  mkdir -p "$$home" && cp -R $(call shellWord,$(BUILT)/release/demo-orvane)/. "$$home/" && \
	  echo "make launcher: the second demo copied to $$home"; fi
	@cfg=$(call shellWord,$(LAUNCHER_CFG)); \
	  mkdir -p $(call shellWord,$(ZEMBRA_FILES)) && touch "$$cfg" && \
	  grep -v '^orvane.dataFolder' "$$cfg" > "$$cfg.new"; \
	  printf 'orvane.dataFolder = "%s"\n' $(call shellWord,$(ORVANE_DEMO_HOME)) >> "$$cfg.new" && mv "$$cfg.new" "$$cfg" && \
	  echo "make launcher: $$cfg names the demo as Orvane's data folder"
	@mkdir -p $(call shellWord,$(LAUNCHER_PLAY)) && \
	  cp $(call shellWord,$(BUILT)/release/ZembraSource/launcher/ZembraLauncher) $(call shellWord,$(LAUNCHER_PLAY))/ && \
	  ln -sf $(call shellWord,$(call absolute,$(BUILT)/release/ZembraSource/game/Zembra)) $(call shellWord,$(LAUNCHER_PLAY)/Zembra)
	$(call shellWord,$(LAUNCHER_PLAY)/ZembraLauncher)

test: deps
	cmake -S $(call shellWord,$(SOURCE)) -B $(call shellWord,$(BUILT)/test) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBRA_SANITIZE=address,undefined
	cmake --build $(call shellWord,$(BUILT)/test)
	$(TEST_ENV) ctest --test-dir $(call shellWord,$(BUILT)/test) --output-on-failure -j$(JOBS)

# ThreadSanitizer build of the tests of every program with threads (label tsan); a race ends the
# program that has it (also the game program started by the start-up tests).
tsan: deps
	cmake -S $(call shellWord,$(SOURCE)) -B $(call shellWord,$(BUILT)/tsan) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBRA_SANITIZE=thread
	cmake --build $(call shellWord,$(BUILT)/tsan)
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TSAN_OPTIONS=$(call shellWord,halt_on_error=1:suppressions=$(call sanitizerPath,$(TREE)/tests/sanitizers/tsan.supp)) \
	  ctest --test-dir $(call shellWord,$(BUILT)/tsan) --output-on-failure -j$(JOBS) -L tsan

bench: deps
	cmake -S $(call shellWord,$(SOURCE)) -B $(call shellWord,$(BUILT)/bench) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZEMBRA_TESTS=OFF -DZEMBRA_BENCH=ON
	cmake --build $(call shellWord,$(BUILT)/bench)
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy bash bench/runAll $(call shellWord,$(BUILT)/bench)

# Every fuzz program FUZZ_SECONDS long, FUZZ_PARALLEL at a time; one summary line per program.
fuzz: deps
	CC=clang CXX=clang++ cmake -S $(call shellWord,$(SOURCE)) -B $(call shellWord,$(BUILT)/fuzz) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBRA_TESTS=OFF -DZEMBRA_FUZZ=ON
	cmake --build $(call shellWord,$(BUILT)/fuzz)
	bash fuzz/runAll $(call shellWord,$(BUILT)/fuzz) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

# The long run: every fuzz program for 10 minutes, 4 at a time.
fuzz-long:
	$(MAKE) fuzz FUZZ_SECONDS=600 FUZZ_PARALLEL=4

clean:
	rm -rf $(call shellWord,$(BUILD))
