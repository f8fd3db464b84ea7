# make run: build and start Kelvora (under Wine on Linux).  make test: build both builds, run every test.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test setup native win fuzz bench dist screenshots clean

setup:
	@tools/setup.sh

native: setup
	@cmake -S . -B $(BUILD)/native -DKELVORA_SANITIZE=ON >/dev/null
	@cmake --build $(BUILD)/native -j$(JOBS)

win: setup
	@cmake -S . -B $(BUILD)/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DKELVORA_DIST_DIR=$(abspath $(BUILD))/dist >/dev/null
	@cmake --build $(BUILD)/win -j$(JOBS)

# libFuzzer needs clang: the fuzz targets have a small native build of their own.
fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -DKELVORA_FUZZ=ON >/dev/null
	@cmake --build $(BUILD)/fuzz -j$(JOBS)

# One CTest run: the native tests and a short fuzz run first, then the Windows ones under Wine on a private Xvfb.
test: native fuzz win
	@printf 'subdirs("native")\nsubdirs("fuzz")\nsubdirs("win")\n' > $(BUILD)/CTestTestfile.cmake
	@KELVORA_BUILD=$(BUILD) tools/with-xvfb 1280x1024 ctest --test-dir $(BUILD) --output-on-failure

run: win
	@tools/run $(BUILD)/win

# The Windows build makes the release packages too: the zip and the installer in $(BUILD)/dist.
dist: win
	@ls $(BUILD)/dist/*

# The README's pictures, taken of the real program under Wine in a prefix made afresh, with Wine's
# own fonts: in German into docs/ and in English into docs/en/, each under a locale of its language,
# as a Windows of that language draws Wine's own controls too (the tests keep Wine's stand-in fonts).
# DPI=144 (or 192): the same pictures on a scaled display, into $(BUILD)/screenshots-dpi144/ instead.
SHOTS = $(if $(DPI),$(abspath $(BUILD))/screenshots-dpi$(DPI),$(CURDIR)/docs)
screenshots: win
	@mkdir -p $(SHOTS) $(SHOTS)/en
	@KELVORA_DPI=$(DPI) KELVORA_LOCALE=de_DE.UTF-8 KELVORA_WINE_FONTS=1 KELVORA_BUILD=$(BUILD) tools/with-xvfb 1280x1024 tools/wine-run-fresh \
		$(BUILD)/win/wineprefix-screenshots$(DPI) $(BUILD)/win/tests/screenshots.exe 'Z:$(subst /,\,$(SHOTS))'
	@KELVORA_DPI=$(DPI) KELVORA_LOCALE=C.UTF-8 KELVORA_WINE_FONTS=1 KELVORA_BUILD=$(BUILD) tools/with-xvfb 1280x1024 tools/wine-run-fresh \
		$(BUILD)/win/wineprefix-screenshots$(DPI) $(BUILD)/win/tests/screenshots.exe 'Z:$(subst /,\,$(SHOTS)/en)'

bench: win
	@tools/bench $(BUILD)/win

# 1,000 captures and 400 selector passes through the running program; prints its figures.
soak: win
	@tools/soak $(BUILD)/win

clean:
	@tools/wine-stop $(BUILD)
	rm -rf $(BUILD)
