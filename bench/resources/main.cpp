// Entry of the resource benchmarks: prints each ours/baseline pair as a ratio after the run.
#include "BenchRatios.h"

int main(int argc, char** argv) {
    return benchratio::runAndReport(argc, argv);
}
