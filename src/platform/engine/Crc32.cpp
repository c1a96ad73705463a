// Folding CRC-32. The bytes are a polynomial over GF(2) (in the reflected bit order the CRC
// uses); four 64-byte accumulators are each carried 256 bytes forward per step by multiplying
// their two 64-bit halves by x^(2048+32) and x^(2048-32) modulo the CRC polynomial, which
// keeps their sum congruent to the bytes taken so far. At the end they are carried into one
// (64 bytes apart: x^(512±32)), and the CRC of those 64 bytes followed by what is left of the
// buffer is the CRC of the whole buffer.
#include "platform/engine/Crc32.h"

#include <libdeflate.h>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAVRIN_WIDE_CRC32 1
#endif

namespace engine {
namespace {

#ifdef TAVRIN_WIDE_CRC32
constexpr long long kFar0 = 0x11542778a, kFar1 = 0x1322d1430;    // x^2080, x^2016 mod P
constexpr long long kNear0 = 0x154442bd4, kNear1 = 0x1c6e41596;  // x^544, x^480 mod P
// Below this the general routine is as fast.
constexpr std::size_t kWideFrom = 1024;

#define TAVRIN_WIDE __attribute__((target("avx512f,vpclmulqdq")))

TAVRIN_WIDE inline __m512i fold(__m512i acc, __m512i k, __m512i next) {
    const __m512i low = _mm512_clmulepi64_epi128(acc, k, 0x00);
    const __m512i high = _mm512_clmulepi64_epi128(acc, k, 0x11);
    return _mm512_ternarylogic_epi64(low, high, next, 0x96);  // three-way exclusive or
}

TAVRIN_WIDE std::uint32_t crc32Wide(std::uint32_t crc, const std::uint8_t* p, std::size_t size) {
    const __m512i far = _mm512_set_epi64(kFar1, kFar0, kFar1, kFar0, kFar1, kFar0, kFar1, kFar0);
    const __m512i near =
        _mm512_set_epi64(kNear1, kNear0, kNear1, kNear0, kNear1, kNear0, kNear1, kNear0);
    // The running CRC's start value goes into the first four bytes, as the general form has it.
    __m512i a0 =
        _mm512_xor_si512(_mm512_loadu_si512(p), _mm512_maskz_set1_epi32(1, static_cast<int>(~crc)));
    __m512i a1 = _mm512_loadu_si512(p + 64);
    __m512i a2 = _mm512_loadu_si512(p + 128);
    __m512i a3 = _mm512_loadu_si512(p + 192);
    p += 256, size -= 256;
    for (; size >= 256; p += 256, size -= 256) {
        a0 = fold(a0, far, _mm512_loadu_si512(p));
        a1 = fold(a1, far, _mm512_loadu_si512(p + 64));
        a2 = fold(a2, far, _mm512_loadu_si512(p + 128));
        a3 = fold(a3, far, _mm512_loadu_si512(p + 192));
    }
    a1 = fold(a0, near, a1);
    a2 = fold(a1, near, a2);
    a3 = fold(a2, near, a3);
    alignas(64) std::uint8_t folded[64];
    _mm512_store_si512(folded, a3);
    // The folded bytes stand for everything so far with a start value of zero, which the
    // general routine takes as an inverted start.
    const std::uint32_t c = libdeflate_crc32(0xffffffffu, folded, sizeof folded);
    return libdeflate_crc32(c, p, size);
}

bool hasWideFold() {
    static const bool has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq");
    return has;
}
#endif

}  // namespace

std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
#ifdef TAVRIN_WIDE_CRC32
    if (size >= kWideFrom && hasWideFold()) return crc32Wide(crc, data, size);
#endif
    return libdeflate_crc32(crc, data, size);
}

}  // namespace engine
