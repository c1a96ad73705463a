// Entry point of the networking benchmarks.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
