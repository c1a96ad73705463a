// Frame cutting throughput against memcpy of the same bytes, fed in read-buffer-sized pieces.
#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/FrameCutter.h"
#include "net/GameSocket.h"

namespace {

std::vector<uint8_t> makeStream(size_t payload, size_t totalBytes) {
    std::vector<uint8_t> s;
    s.reserve(totalBytes + payload + 4);
    while (s.size() < totalBytes) {
        const auto n = static_cast<uint32_t>(payload);
        const uint8_t h[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        s.insert(s.end(), h, h + 4);
        s.insert(s.end(), payload, uint8_t(7));
    }
    return s;
}

constexpr size_t kStreamBytes = 4 << 20;
constexpr size_t kRead = net::GameSocket::MAX_BUFF_READ;

// Baseline: copying the stream read by read, as a receive path that does no cutting would.
void BM_MemcpyBaseline(benchmark::State& state) {
    const auto stream = makeStream(state.range(0), kStreamBytes);
    std::vector<uint8_t> buffer(kRead);
    std::vector<uint8_t> sink(stream.size());
    for (auto _ : state) {
        for (size_t at = 0; at < stream.size(); at += kRead) {
            const size_t n = std::min(kRead, stream.size() - at);
            std::memcpy(buffer.data(), stream.data() + at, n);
            std::memcpy(sink.data() + at, buffer.data(), n);
        }
        benchmark::DoNotOptimize(sink.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}

// Each frame becomes its own read-mode ByteBuffer, as the socket posts them. The connection's
// cutter (and its block pool) lives across iterations, as it does across reads; frames are
// let go a delivery batch at a time (kBatchReads reads' worth), as the frame loop delivers
// them, so the blocks they sit in are recycled as they are on a live connection.
constexpr size_t kBatchReads = 16;

void BM_FrameCutting(benchmark::State& state) {
    // The client has threads, so shared counts are atomic there: make them so here too.
    std::thread([] {}).join();
    const auto stream = makeStream(state.range(0), kStreamBytes);
    std::vector<uint8_t> buffer(kRead);
    std::vector<net::ByteBufferPtr> frames;
    frames.reserve(kBatchReads * kRead / (state.range(0) + 4) + 1);
    net::FrameCutter cutter;
    size_t count = 0;
    for (auto _ : state) {
        count = 0;
        size_t reads = 0;
        for (size_t at = 0; at < stream.size(); at += kRead) {
            const size_t n = std::min(kRead, stream.size() - at);
            std::memcpy(buffer.data(), stream.data() + at, n);
            cutter.feed(buffer.data(), n,
                        [&](net::ByteBufferPtr&& f) { frames.push_back(std::move(f)); });
            if (++reads % kBatchReads == 0) {
                benchmark::DoNotOptimize(frames.data());
                count += frames.size();
                frames.clear();
            }
        }
        count += frames.size();
        frames.clear();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    state.counters["frames"] = double(count);
}

}  // namespace

BENCHMARK(BM_MemcpyBaseline)->Arg(1024)->Arg(16);
BENCHMARK(BM_FrameCutting)->Arg(1024)->Arg(16);
