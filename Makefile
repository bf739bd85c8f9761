# Quintor — set-up and everyday commands.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

PREFIX ?= /usr/local

.PHONY: all deps configure build run test bench clean install deb asan tsan fuzz check-includes

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	./$(BUILD_DIR)/bin/quintor

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j 1

bench: build
	@for b in $(BUILD_DIR)/bin/bench_*; do echo "== $$b"; $$b --benchmark_counters_tabular=true || exit 1; done

clean:
	rm -rf $(BUILD_DIR)

# The programs, menu entry, icons, AppStream data, man pages and bash completion under PREFIX
# (DESTDIR stages them elsewhere, as packagers do).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package, written to $(BUILD_DIR)/quintor_VERSION_ARCH.deb.
deb: build
	cd $(BUILD_DIR) && cpack -G DEB

# Instrumented builds, each in its own directory. Other builds share the machine: keep -j2
# and run one of them at a time.
SAN_JOBS ?= 2
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
FUZZ_TIME ?= 60
CCACHE := $(shell command -v ccache 2>/dev/null)
SAN_CMAKE = cmake -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

asan: deps
	@if [ ! -f $(ASAN_DIR)/build.ninja ]; then \
		$(SAN_CMAKE) -S . -B $(ASAN_DIR) -DQUINTOR_SANITIZE=address,undefined; \
	fi
	cmake --build $(ASAN_DIR) -j $(SAN_JOBS)
	cd $(ASAN_DIR) && \
		ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j 1

tsan: deps
	@if [ ! -f $(TSAN_DIR)/build.ninja ]; then \
		$(SAN_CMAKE) -S . -B $(TSAN_DIR) -DQUINTOR_SANITIZE=thread; \
	fi
	cmake --build $(TSAN_DIR) -j $(SAN_JOBS)
	cd $(TSAN_DIR) && \
		TSAN_OPTIONS=suppressions=$(CURDIR)/scripts/tsan.supp:second_deadlock_stack=1:print_suppressions=0:die_after_fork=0 \
		ctest --output-on-failure -j 1

fuzz:
	bash scripts/install-deps.sh fuzz
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
		$(SAN_CMAKE) -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ -DQUINTOR_FUZZ=ON; \
	fi
	cmake --build $(FUZZ_DIR) -j $(SAN_JOBS) --target fuzzers
	bash scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_TIME)

check-includes:
	/usr/bin/python3 scripts/check-includes.py src
