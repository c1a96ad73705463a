// MD5 throughput of BaseUtil against OpenSSL's own tool and a reused digest context.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resources/BaseUtil.h"

namespace {

// A whole multiple of the 1 MiB chunk, so the write loop ends exactly at this size.
constexpr std::size_t kBigFile = 256u << 20;

// A 256 MiB file of varied bytes, made once per run and removed at exit.
const std::string& bigFile() {
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "tavrin-md5-XXXXXX").string();
        // mkstemp replaces the X characters in place, so p holds the real file name from here on.
        int fd = ::mkstemp(p.data());
        std::vector<char> chunk(1 << 20);
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>(i * 2654435761u >> 13);
        for (std::size_t done = 0; done < kBigFile; done += chunk.size()) {
            // Gives each chunk its own first byte: done >> 20 runs from 0 to 255 over the 256
            // chunks, so no two chunks are equal.
            chunk[0] = static_cast<char>(done >> 20);
            if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
                std::abort();
        }
        ::close(fd);
        std::atexit([] { std::filesystem::remove(bigFile()); });
        return p;
    }();
    return path;
}

void BM_Md5File_OpensslTool(benchmark::State& state) {
    const std::string cmd = "openssl dgst -md5 " + bigFile() + " > /dev/null";
    // This untimed run also creates the file through bigFile(), which keeps that cost out of the
    // loop.
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("openssl not available");  // warm cache
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("openssl failed");
    }
    state.SetBytesProcessed(state.iterations() * kBigFile);
}
// Real time is needed because the hashing happens in a child process, whose CPU time is not
// counted as this process's own. The measured time includes starting the shell and the tool.
BENCHMARK(BM_Md5File_OpensslTool)
    ->Name("md5file 256 MiB/baseline")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void BM_Md5File_BaseUtil(benchmark::State& state) {
    resources::BaseUtil::md5file(bigFile());  // warm cache
    for (auto _ : state) benchmark::DoNotOptimize(resources::BaseUtil::md5file(bigFile()));
    state.SetBytesProcessed(state.iterations() * kBigFile);
}
// Unit, iteration count and clock match the baseline, so the two times can be divided directly.
BENCHMARK(BM_Md5File_BaseUtil)
    ->Name("md5file 256 MiB/ours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

const std::string kName = "ui_battle_hero_skill_effect.png";  // 32 bytes, a typical path name

void BM_Md5Name_OpensslReusedContext(benchmark::State& state) {
    // The algorithm is fetched and the context allocated once, outside the loop, so the timed part
    // is only hashing and hex formatting.
    EVP_MD* md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    static constexpr char kHex[] = "0123456789abcdef";
    for (auto _ : state) {
        // Starts a new digest in the same context; without it the finished state of the previous
        // iteration would be reused.
        EVP_DigestInit_ex2(ctx, md, nullptr);
        EVP_DigestUpdate(ctx, kName.data(), kName.size());
        EVP_DigestFinal_ex(ctx, out, &len);
        std::string hex(2 * len, '0');  // the same result shape as BaseUtil's
        for (unsigned i = 0; i < len; ++i) {
            // High half first: a byte 0xa7 becomes 'a' then '7', and MD5's 16 bytes give 32
            // characters.
            hex[2 * i] = kHex[out[i] >> 4];
            hex[2 * i + 1] = kHex[out[i] & 15];
        }
        benchmark::DoNotOptimize(hex);
    }
    EVP_MD_CTX_free(ctx);
    EVP_MD_free(md);
}
BENCHMARK(BM_Md5Name_OpensslReusedContext)->Name("md5 of a 32-byte name/baseline");

void BM_Md5Name_BaseUtil(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(resources::BaseUtil::md5(kName));
}
BENCHMARK(BM_Md5Name_BaseUtil)->Name("md5 of a 32-byte name/ours");

}  // namespace
