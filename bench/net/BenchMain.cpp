// Entry point of the networking benchmarks: each measurement as a ratio against its baseline
// from the same run.
#include "BenchReport.h"

int main(int argc, char** argv) {
    using benchreport::Sense;
    // Each row gives a label, the baseline's benchmark name, the measured one's name, whether the
    // ratio compares throughput or cost, and the target as text. The /1024 and /16 endings are the
    // Arg values Google Benchmark appends to a name, so changing those registrations means
    // changing the rows here.
    return benchreport::run(argc, argv,
                            {{"frame cutting, 1 KiB frames vs memcpy", "BM_MemcpyBaseline/1024",
                              "BM_FrameCutting/1024", Sense::throughput, ">= 0.5x"},
                             {"frame cutting, 16-byte frames vs memcpy", "BM_MemcpyBaseline/16",
                              "BM_FrameCutting/16", Sense::throughput, ">= 0.1x"},
                             {"delivery to a Lua callback vs a bare call", "BM_BareLuaCall",
                              "BM_LoopbackDeliveryToLua", Sense::cost, "<= 1.5x"},
                             {"100,000 sends from C++ vs the batching sender", "BM_BatchingSender",
                              "BM_GameSocketSends", Sense::throughput, ">= 0.5x"},
                             {"100,000 sends from Lua vs the batching sender", "BM_BatchingSender",
                              "BM_LuaSendBurst", Sense::throughput, ">= 0.5x"}});
}
