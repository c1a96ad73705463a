// Entry of the resource benchmarks: prints each ours/baseline pair as a ratio after the run.
#include "BenchReport.h"

int main(int argc, char** argv) {
    return benchreport::run(argc, argv);
}
