// rebar-walker FOLDER: writes the sample walker's files into FOLDER (samples/support/3DModel).
#include <cstdio>
#include <exception>

#include "hosts/rebar-host/walker/WalkerModel.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rebar-walker FOLDER\n");
        return 2;
    }
    try {
        rebarhost::WriteWalkerFolder(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rebar-walker: %s\n", e.what());
        return 1;
    }
    return 0;
}
