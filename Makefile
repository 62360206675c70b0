# Quick start: `make run` (desktop program) and `make test` (everything). Both install what is missing.
BUILD ?= build
BUILD_WIN ?= build-win
BUILD_WEB ?= build-web
BUILD_AARCH64 ?= build-aarch64
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Configure steps use the presets of CMakePresets.json (linux, windows-cross, web, fuzz), with the folders
# above instead of the presets' own when they are given.
# Warnings are errors in `make test` (and so in CI); elsewhere the build folder keeps what it was configured
# with (off in a new one). `make build WERROR=ON` turns them on by hand.
WERROR ?=
werror_option = $(if $(WERROR),-DNERLO_WERROR=$(WERROR))
test: WERROR = ON

.PHONY: all deps build python docs test test-linux test-aarch64 configure-windows windows test-windows configure-web web serve test-web \
	fuzz run bench release release-check format clean

all: build

# The packages every target needs; deps-TARGET installs just those of one target (scripts/install-deps.sh).
deps: deps-test
deps-%:
	scripts/install-deps.sh $*

build: deps-build
	cmake --preset linux -B $(BUILD) -DNERLO_PYTHON_MODULE_ONLY=OFF -DNERLO_BUILD_TESTS=ON $(werror_option)
	cmake --build $(BUILD) -j $(JOBS)

# Just the Python package, in $(BUILD)/python: PYTHONPATH=$(BUILD)/python /usr/bin/python3 -c "import nerlo"
# In a new build folder only what the package needs is installed and configured (`make build` there
# configures the rest); in one already configured the package is built as it is configured.
python: deps-python
	test -f $(BUILD)/CMakeCache.txt || \
		cmake --preset linux -B $(BUILD) -DNERLO_PYTHON_MODULE_ONLY=ON -DNERLO_BUILD_TESTS=OFF $(werror_option)
	cmake --build $(BUILD) --target nerlo_python nerlo_python_stubs -j $(JOBS)

# The Python package's reference pages from its docstrings, into $(BUILD)/docs/python (index.html)
docs: python deps-docs
	PYTHONPATH=$(abspath $(BUILD))/python PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m sphinx -q -W -b html \
		-d $(BUILD)/docs/doctrees python/docs $(BUILD)/docs/python

test: deps-test test-linux test-aarch64 test-windows test-web fuzz release-check

test-linux: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The library's tests (last bit, arrays) cross-built for 64-bit ARM and run under qemu-user
test-aarch64: deps-aarch64
	cmake --preset aarch64-cross -B $(BUILD_AARCH64) $(werror_option)
	cmake --build $(BUILD_AARCH64) --target seawater_tests -j $(JOBS)
	qemu-aarch64 -L /usr/aarch64-linux-gnu $(BUILD_AARCH64)/seawater/seawater_tests --gtest_brief=1

configure-windows: deps-windows
	cmake --preset windows-cross -B $(BUILD_WIN) $(werror_option)

# Just the 32-bit program: $(BUILD_WIN)/app/win32/nerlo.exe
windows: configure-windows
	cmake --build $(BUILD_WIN) --target nerlo -j $(JOBS)

# With the Linux build: nerlo-calc.exe is tested against nerlo-calc, byte for byte.
test-windows: configure-windows build
	cmake --build $(BUILD_WIN) -j $(JOBS)
	scripts/test-windows.sh $(BUILD_WIN) $(BUILD)

# Debian's Emscripten runs its tools with Node, which finds their modules (acorn and friends) there.
emscripten_env = NODE_PATH=/usr/share/nodejs

configure-web: deps-web
	$(emscripten_env) cmake --preset web -B $(BUILD_WEB) $(werror_option)

# Just the web page, in one folder: $(BUILD_WEB)/app/web/index.html and what it loads
web: configure-web
	$(emscripten_env) cmake --build $(BUILD_WEB) --target nerlo_web nerlo_cast_page -j $(JOBS)

serve: web
	scripts/serve-web.sh $(BUILD_WEB)/app/web

# The library, catalogue and dialog tests built for WebAssembly and run under Node; the page in Chromium
# With the Linux build: the cast page's tables are tested against nerlo-calc, byte for byte.
test-web: configure-web build
	$(emscripten_env) cmake --build $(BUILD_WEB) -j $(JOBS)
	ctest --test-dir $(BUILD_WEB) --output-on-failure -j $(JOBS)
	scripts/test-web.sh $(BUILD_WEB) $(BUILD)

fuzz: deps-fuzz
	NERLO_WERROR=$(WERROR) scripts/fuzz.sh

run: build
	scripts/run-desktop.sh $(BUILD)

bench: build web
	scripts/bench.sh $(BUILD)
	scripts/bench-cast.sh $(BUILD)
	scripts/bench-raw-cast.sh $(BUILD)
	/usr/bin/python3 scripts/bench-gsw.py $(BUILD)
	scripts/bench-python.py $(BUILD)
	/usr/bin/python3 scripts/bench-cast.py $(BUILD)
	scripts/bench-web.sh $(BUILD_WEB) $(BUILD)

# What users download, into dist/ (scripts/release/release.sh), then tested as a user gets it
release: deps-release
	JOBS=$(JOBS) scripts/release/release.sh
	scripts/release/test-release.sh dist

# Two release builds in clean clones of HEAD compared byte for byte, then the files tested as a user gets them
release-check: deps-release
	JOBS=$(JOBS) scripts/release/check-reproducible.sh

format:
	git ls-files '*.cpp' '*.hpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(BUILD_WIN) $(BUILD_WEB) $(BUILD_AARCH64) build-fuzz build-release dist
