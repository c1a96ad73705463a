// Frame cutting throughput against memcpy of the same bytes, fed in read-buffer-sized pieces.
#include <benchmark/benchmark.h>

#include <cstring>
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

// Each frame becomes its own read-mode ByteBuffer, as the socket posts them.
void BM_FrameCutting(benchmark::State& state) {
    const auto stream = makeStream(state.range(0), kStreamBytes);
    std::vector<uint8_t> buffer(kRead);
    std::vector<net::ByteBufferPtr> frames;
    frames.reserve(stream.size() / (state.range(0) + 4) + 1);
    for (auto _ : state) {
        net::FrameCutter cutter;
        frames.clear();
        for (size_t at = 0; at < stream.size(); at += kRead) {
            const size_t n = std::min(kRead, stream.size() - at);
            std::memcpy(buffer.data(), stream.data() + at, n);
            cutter.feed(buffer.data(), n, [&](std::vector<uint8_t>&& p) {
                frames.push_back(std::make_shared<net::ByteBuffer>(std::move(p)));
            });
        }
        benchmark::DoNotOptimize(frames.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    state.counters["frames"] = double(frames.size());
}

}  // namespace

BENCHMARK(BM_MemcpyBaseline)->Arg(1024)->Arg(16);
BENCHMARK(BM_FrameCutting)->Arg(1024)->Arg(16);
