# A thin front over CMake: `make demo` renders the bundled example, `make test` runs the tests.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# ctest's own options for make test: CTEST_FLAGS='-L unit' runs the quick set alone.
CTEST_FLAGS ?=

.PHONY: all configure build demo test bench package clean

all: build

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The demo builds only what it runs, the filter and the twins, and not the tests or the benchmark.
# The build's designed twins of groff's fonts are named to groff with -F (a folder groff does not
# find is no error: without TeX Gyre the fallbacks draw every letter), and before any twin
# installed in groff's site-font folder, the fonts that stand in their way, holding no letter.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target diaset_demo
	mkdir -p out
	$(BUILD)/diaset -g examples/sample.viqr > out/sample.tr
	GROFF_FONT_PATH=$(BUILD)/no-twins groff -F $(BUILD)/site-font -ms -Tpdf out/sample.tr \
		> out/sample.pdf
	@echo "diaset: rendered examples/sample.viqr to out/sample.pdf"

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

package: build
	cd $(BUILD) && cpack

bench: build
	python3 bench/run.py --build $(BUILD)

clean:
	rm -rf $(BUILD) out
