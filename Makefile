# The two commands a new machine needs:
#   make run    installs what is missing, builds the till and starts it in build/run
#   make test   installs what is missing, builds and runs the whole test suite three times:
#               plainly, with AddressSanitizer + UndefinedBehaviorSanitizer, with ThreadSanitizer
# Installing for a shop (program, pictures, klack and ConfigApp/ side by side under the prefix):
#   cmake --install build --prefix /opt/ladora
# The Debian package of the same, with the kiosk unit (build/ladora_<version>_<arch>.deb):
#   make package
JOBS ?= $(shell nproc)
CTEST = ctest --output-on-failure -j $(JOBS) --timeout 300

.PHONY: setup build run package test test-plain test-asan test-tsan bench clean

setup:
	bash scripts/setup.sh

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: build
	bash scripts/run.sh build

package: build
	cmake --build build --target package

test: setup
	$(MAKE) test-plain test-asan test-tsan

test-plain:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)
	cd build && $(CTEST)

test-asan:
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DLADORA_SANITIZE=address,undefined -DLADORA_BENCHMARKS=OFF
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp $(CTEST)

test-tsan:
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DLADORA_SANITIZE=thread -DLADORA_BENCHMARKS=OFF
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  setarch $$(uname -m) -R $(CTEST)

# Runs every benchmark once; each prints its figures (the large ones fill a database first).
bench: build
	for b in build/bench/bench_*; do echo "== $$b"; "$$b" || exit 1; done

clean:
	rm -rf build build-asan build-tsan
