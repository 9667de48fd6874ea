# The two commands of the README. Each installs what is missing, configures, builds and runs.
JOBS ?= $(shell nproc)

.PHONY: all setup build test test-default test-asan clean

all: build

setup:
	scripts/setup

build: setup
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

test-default: build
	ctest --preset default -j $(JOBS)

test-asan: setup
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

test: test-default test-asan

clean:
	rm -rf build
