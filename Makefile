# Zembra: `make run DATA=/path/to/game` builds the program and starts it on that game's files,
# `make test` builds with sanitizers and runs every test. Each goal first installs what is missing
# (scripts/install-deps). README.md says what each goal writes.

BUILD      ?= build
DATA       ?=
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja
TEST_ENV   := SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
              LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
              UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all deps run test bench fuzz tsan clean

all: test

deps:
	@bash scripts/install-deps

run: deps
	cmake -S . -B $(BUILD)/release $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZEMBRA_TESTS=OFF
	cmake --build $(BUILD)/release --target Zembra
	@$(if $(DATA),,echo "make run: no DATA=/path/to/game given: Zembra looks for a game in $(CURDIR)")
	$(BUILD)/release/ZembraSource/game/Zembra $(if $(DATA),--data "$(DATA)")

test: deps
	cmake -S . -B $(BUILD)/test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBRA_SANITIZE=address,undefined
	cmake --build $(BUILD)/test
	$(TEST_ENV) ctest --test-dir $(BUILD)/test --output-on-failure -j$(JOBS)

# ThreadSanitizer build of the tests (the thread hand-overs and the job system).
tsan: deps
	cmake -S . -B $(BUILD)/tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBRA_SANITIZE=thread
	cmake --build $(BUILD)/tsan
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ctest --test-dir $(BUILD)/tsan --output-on-failure -j$(JOBS) -L tsan

bench: deps
	cmake -S . -B $(BUILD)/bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DZEMBRA_TESTS=OFF -DZEMBRA_BENCH=ON
	cmake --build $(BUILD)/bench
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy bash bench/runAll $(BUILD)/bench

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMBRA_TESTS=OFF -DZEMBRA_FUZZ=ON
	cmake --build $(BUILD)/fuzz
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy bash fuzz/runAll $(BUILD)/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
