// Writes the recording that bench/batch_bench.sh times the console batch on: MINUTES of
// gap-free 20 kHz current (holding -40 pA, 1.5 pA of noise) with outward events of +30 pA at 5
// per second. Not a benchmark itself; it needs about 5 bytes of memory per sample while it
// writes (700 MB for an hour).
//
// Usage: batch_recording FILE.abf MINUTES
#include <cstdio>
#include <cstdlib>

#include "support/example_recordings.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::atof(argv[2]) <= 0.0) {
        std::fprintf(stderr, "usage: %s FILE.abf MINUTES\n", argv[0]);
        return 2;
    }
    if (!mv::test::writeExample(argv[1], mv::test::longExample(std::atof(argv[2])))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
