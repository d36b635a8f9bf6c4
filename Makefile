# The two commands: `make run` builds and starts the game, `make test` builds
# and runs every test, in a normal and in a sanitizer build.
BUILD      ?= build
CLANG_BUILD ?= build-clang
PACKAGE_BUILD ?= build-package
WEB_BUILD  ?= build-web
WEB_TEST_BUILD ?= build-web-tests
WINDOWS_BUILD ?= build-windows
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local

.PHONY: windows-bench
.PHONY: all deps test-deps windows-deps build run checked-build clang-build check test fuzz bench install package screenshots clean web web-test web-bench windows windows-test

all: build

# `make run` installs only what building and running the game needs; the
# tests, fuzzers, benchmarks and the package install the rest.
deps:
	@./tools/install-deps run

test-deps:
	@./tools/install-deps test

windows-deps:
	@./tools/install-deps windows

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$(JOBS)

run: build
	./$(BUILD)/pelligran

# The project's own checks stop at any warning; a user's or a packager's
# build never does. The checks build twice: with GCC, and with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, which also builds the
# fuzzers.
checked-build: test-deps
	cmake -S . -B $(BUILD) -DPELLIGRAN_TESTS=ON -DPELLIGRAN_WERROR=ON
	cmake --build $(BUILD) -j$(JOBS)

clang-build: test-deps
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPELLIGRAN_SANITIZE=ON \
	      -DPELLIGRAN_FUZZ=ON -DPELLIGRAN_TESTS=ON -DPELLIGRAN_WERROR=ON
	cmake --build $(CLANG_BUILD) -j$(JOBS)

# The developer's loop (docs/HACKING.md): the GCC build, then its unit tests
# and the tools' tests, without the window's, the page's and the sanitizers'.
check: checked-build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS) -LE e2e

test: checked-build clang-build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)
	ctest --test-dir $(CLANG_BUILD) --output-on-failure -j$(JOBS)
	./tools/static-checks $(BUILD)
	$(MAKE) web-test
	./fuzz/run.sh $(CLANG_BUILD) $(FUZZ_SECONDS)
	$(MAKE) package
	sh tests/install_test.sh --deb $(PACKAGE_BUILD)/package/pelligran_*.deb
	$(MAKE) windows-test

# `make fuzz` runs each libFuzzer target of fuzz/, built with clang under
# the sanitizers, for FUZZ_SECONDS from the seeds in fuzz/corpus/.
fuzz: clang-build
	./fuzz/run.sh $(CLANG_BUILD) $(FUZZ_SECONDS)

bench: checked-build
	./bench/figures.sh $(BUILD)
	$(MAKE) web-bench
	$(MAKE) windows-bench

# `make install PREFIX=/usr DESTDIR=/tmp/stage` installs the game, its desktop
# entry, icons, metainfo and manual page; `make package` builds the .deb into
# $(PACKAGE_BUILD)/package/; `make screenshots` remakes docs/screenshots/*.png.
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The package is built as Debian builds its games: in a build of its own,
# with dpkg-buildflags' hardening (all of it, bind-now and PIE included),
# the game in /usr/games.
package: test-deps
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=None -DPELLIGRAN_TESTS=OFF \
	      -DPELLIGRAN_INSTALL_BINDIR=games -DCMAKE_POSITION_INDEPENDENT_CODE=ON
	cmake --build $(PACKAGE_BUILD) -j$(JOBS) --target package

screenshots: build
	cmake --build $(BUILD) --target screenshots

clean:
	rm -rf $(BUILD) $(CLANG_BUILD) $(PACKAGE_BUILD) $(WEB_BUILD) $(WEB_TEST_BUILD) build-emscripten-cache $(WINDOWS_BUILD)

# `make web` builds the game for the browser with Emscripten into
# $(WEB_BUILD)/site/, a folder to serve as it is; its font generator and
# icon drawer come from the desktop build.
web: test-deps build
	./tools/web-build $(BUILD) $(WEB_BUILD) $(JOBS)

# The unit tests under node, in a build of their own with exceptions on,
# then the browser suite: the site in Debian's Chromium, driven by the
# pinned playwright-core, against the replay of the desktop build, one test
# file at a time, as the tone and timing checks need the processor.
web-test: test-deps build
	./tools/web-build $(BUILD) $(WEB_BUILD) $(JOBS) -DPELLIGRAN_WERROR=ON
	./tools/web-build $(BUILD) $(WEB_TEST_BUILD) $(JOBS) -DPELLIGRAN_WERROR=ON -DPELLIGRAN_TESTS=ON
	ctest --test-dir $(WEB_TEST_BUILD) --output-on-failure
	npm ci --no-audit --no-fund
	PELLIGRAN_SITE=$(WEB_BUILD)/site PELLIGRAN_REPLAY=$(BUILD)/pelligran-replay node --test --test-concurrency=1 tests/web/

# The page's figures in headless Chromium, part of `make bench`.
web-bench: web
	npm ci --no-audit --no-fund
	PELLIGRAN_SITE=$(WEB_BUILD)/site node bench/web-figures.mjs

# `make windows` cross-builds the three programs for Windows with MinGW-w64
# into $(WINDOWS_BUILD)/, statically linked, and packs them with the table,
# the classic boards and a README into $(WINDOWS_BUILD)/pelligran-windows.zip;
# its font generator comes from the desktop build.
WINDOWS_CONFIGURE = cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=tools/mingw-w64.cmake \
	-DCMAKE_BUILD_TYPE=Release -DPELLIGRAN_HOST_BUILD=$(abspath $(BUILD))

windows: windows-deps build
	$(WINDOWS_CONFIGURE) -DPELLIGRAN_TESTS=OFF
	cmake --build $(WINDOWS_BUILD) -j$(JOBS)

# The Windows build's tests under Wine (docs/HACKING.md): the unit tests,
# the solver against the desktop build's, and the window on Xvfb.
windows-test: test-deps checked-build
	$(WINDOWS_CONFIGURE) -DPELLIGRAN_TESTS=ON -DPELLIGRAN_WERROR=ON
	cmake --build $(WINDOWS_BUILD) -j$(JOBS)
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j$(JOBS)

# The Windows game's figures under Wine, beside the Linux window's, part of `make bench`.
windows-bench: windows test-deps
	./bench/windows-figures.sh $(BUILD) $(WINDOWS_BUILD)
