// ombrevia-data DIR: writes the stand-in data folder the game reads.
#include <cstdio>

#include "tools/datagen/data_set.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ombrevia-data DIR\n");
        return 2;
    }
    if (!datagen::write_data_set(argv[1])) {
        std::fprintf(stderr, "ombrevia-data: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
