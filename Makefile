# The two commands a new machine needs (on a bare Debian without make: ./setup run, ./setup test):
#   make run    installs what is missing, builds the till in build-run/ and starts it in build-run/run
#   make test   installs what is missing, builds and runs the whole test suite four times:
#               plainly (build/), built with clang (build-clang/), with AddressSanitizer +
#               UndefinedBehaviorSanitizer (build-asan/), with ThreadSanitizer (build-tsan/);
#               warnings count as errors there
# Installing for a shop (program, pictures, klack and ConfigApp/ side by side under the prefix):
#   cmake --install build-run --prefix /opt/ladora
# The Debian package of the same, with the kiosk unit (build-package/ladora_<version>_<arch>.deb):
#   make package
# Each command has build directories of its own, each always configured the same way, so that
# going from one command to another rebuilds nothing that has not changed.
JOBS ?= $(shell nproc)
CTEST = ctest --output-on-failure -j $(JOBS) --timeout 300
# Warnings as errors: off for the run and package builds, so that a newer compiler's new
# warnings do not stop them; on for the test builds, since their compilers are the known ones.
WERROR ?= ON

.PHONY: setup build run package test test-plain test-clang test-asan test-tsan bench clean

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLADORA_WERROR=OFF
	cmake --build build-run -j $(JOBS)

run: build
	bash scripts/run.sh build-run

package: setup
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLADORA_WERROR=OFF -DLADORA_BENCHMARKS=OFF
	cmake --build build-package -j $(JOBS)
	cmake --build build-package --target package

test: setup
	$(MAKE) test-plain test-clang test-asan test-tsan

test-plain:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLADORA_WERROR=$(WERROR)
	cmake --build build -j $(JOBS)
	cd build && $(CTEST)

# The other compiler, optimised as for a shop: it accepts the code and the suite passes.
test-clang:
	cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DLADORA_WERROR=$(WERROR)
	cmake --build build-clang -j $(JOBS)
	cd build-clang && $(CTEST)

test-asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLADORA_SANITIZE=address,undefined -DLADORA_BENCHMARKS=OFF \
	  -DLADORA_WERROR=$(WERROR)
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp $(CTEST)

test-tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DLADORA_SANITIZE=thread -DLADORA_BENCHMARKS=OFF \
	  -DLADORA_WERROR=$(WERROR)
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  setarch $$(uname -m) -R $(CTEST)

# Runs every benchmark once; each prints its figures (the large ones fill a database first).
bench: build
	for b in build-run/bench/bench_*; do echo "== $$b"; "$$b" || exit 1; done

clean:
	rm -rf build build-run build-package build-clang build-asan build-tsan
