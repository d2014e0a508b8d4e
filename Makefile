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
# going from one command to another rebuilds nothing that has not changed. The builds are the
# presets of CMakePresets.json (`cmake --list-presets`), which an editor or IDE can use too.
JOBS ?= $(shell nproc)
CTEST = ctest -j $(JOBS)
# Warnings as errors: off for the run and package builds, so that a newer compiler's new
# warnings do not stop them; on for the test builds, since their compilers are the known ones.
WERROR ?= ON

.PHONY: setup build run package test test-plain test-clang test-asan test-tsan bench clean

setup:
	bash scripts/setup.sh

build: setup
	cmake --preset run
	cmake --build --preset run -j $(JOBS)

run: build
	bash scripts/run.sh build-run

package: setup
	cmake --preset package
	cmake --build --preset package -j $(JOBS)
	cmake --build --preset package --target package

test: setup
	$(MAKE) test-plain test-clang test-asan test-tsan

test-plain:
	cmake --preset plain -DLADORA_WERROR=$(WERROR)
	cmake --build --preset plain -j $(JOBS)
	$(CTEST) --preset plain

# The other compiler, optimised as for a shop: it accepts the code and the suite passes.
test-clang:
	cmake --preset clang -DLADORA_WERROR=$(WERROR)
	cmake --build --preset clang -j $(JOBS)
	$(CTEST) --preset clang

test-asan:
	cmake --preset asan -DLADORA_WERROR=$(WERROR)
	cmake --build --preset asan -j $(JOBS)
	$(CTEST) --preset asan

test-tsan:
	cmake --preset tsan -DLADORA_WERROR=$(WERROR)
	cmake --build --preset tsan -j $(JOBS)
	setarch $$(uname -m) -R $(CTEST) --preset tsan

# Runs every benchmark once; each prints its figures (the large ones fill a database first).
bench: build
	for b in build-run/bench/bench_*; do echo "== $$b"; "$$b" || exit 1; done

clean:
	rm -rf build build-run build-package build-clang build-asan build-tsan
