# The two commands of the README. Each installs what is missing, configures, builds and runs.
JOBS ?= $(shell nproc)

.PHONY: all setup build demo test test-default test-asan test-fuzz clean

all: build

setup:
	scripts/setup

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

# The sample building drawn offscreen from the south-west, then the viewer opened on it through the library
# by the sample host, playing samples/demo.script; then the sample desktop on Fieldscope's library showing
# the sample meshes.
demo: build
	@build/default/hosts/rebar-host/rebar-picture samples/building.json --out out/building.png >/dev/null
	@echo "The sample building's picture is out/building.png"
	@build/default/hosts/rebar-host/rebar-host samples/building.json --script samples/demo.script --out out
	@build/default/hosts/field-desktop/field-desktop samples/plate.ply --out out/field-plate.png 2>/dev/null >/dev/null
	@echo "The plate with a hole, coloured by its stress with the colour key, from the iso view: out/field-plate.png"
	@build/default/hosts/field-desktop/field-desktop samples/plate.ply --script samples/field-top.script \
		--out out/field-top.png 2>/dev/null >/dev/null
	@echo "The plate after samples/field-top.script (a rotate drag, the top view, fit all): out/field-top.png"
	@build/default/hosts/field-desktop/field-desktop samples/elbow.ply --lit --out out/field-elbow.png 2>/dev/null >/dev/null
	@echo "The pipe elbow, shaded and coloured by its temperature: out/field-elbow.png"
	@build/default/hosts/field-desktop/field-desktop samples/plate.ply --animation out/field-animation.gif \
		2>/dev/null >/dev/null
	@echo "The plate's stress growing over 8 frames, played and exported as a GIF: out/field-animation.gif"

test-default: build
	ctest --preset default -j $(JOBS)

test-asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# Every fuzz target runs for a bounded time (PROJECT_FUZZ_SECONDS, 20 s by default), one after another.
test-fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz

test: test-default test-asan test-fuzz

clean:
	rm -rf build
