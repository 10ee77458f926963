// Writes the play tests' package into a folder, for the end-to-end run of the real game:
//
//   make_play_package path/to/generated/data.gpk folder
#include <cstdio>

#include "play_package.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_play_package GENERATED_PACKAGE FOLDER\n");
        return 2;
    }
    if (!play_package::write(argv[1], argv[2])) {
        std::fprintf(stderr, "make_play_package: cannot read %s\n", argv[1]);
        return 1;
    }
    return 0;
}
