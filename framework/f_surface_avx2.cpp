// The pixel kernels on AVX2: sixteen 16-bit or eight 32-bit pixels a step. Compiled with -mavx2
// and reached only after the processor check says the instructions exist.
#include <immintrin.h>

#include "f_surface_simd.h"

namespace {

struct avx2 {
    using reg = __m256i;
    static constexpr int bytes = 32;

    static const f_surface_kernels& narrower() { return surface_kernels_sse2; }

    static reg load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void store(void* p, reg v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    static reg zero() { return _mm256_setzero_si256(); }
    static reg set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static reg set32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static reg set64(std::uint64_t v) { return _mm256_set1_epi64x(static_cast<long long>(v)); }
    static reg and_(reg a, reg b) { return _mm256_and_si256(a, b); }
    static reg or_(reg a, reg b) { return _mm256_or_si256(a, b); }
    static reg add16(reg a, reg b) { return _mm256_add_epi16(a, b); }
    static reg sub16(reg a, reg b) { return _mm256_sub_epi16(a, b); }
    static reg mullo16(reg a, reg b) { return _mm256_mullo_epi16(a, b); }
    static reg mulhi_u16(reg a, reg b) { return _mm256_mulhi_epu16(a, b); }
    static reg min_u16(reg a, reg b) { return _mm256_min_epu16(a, b); }
    template <int n> static reg srli16(reg a) { return _mm256_srli_epi16(a, n); }
    template <int n> static reg srai16(reg a) { return _mm256_srai_epi16(a, n); }
    template <int n> static reg slli16(reg a) { return _mm256_slli_epi16(a, n); }
    static reg cmpeq16(reg a, reg b) { return _mm256_cmpeq_epi16(a, b); }
    static reg cmpeq32(reg a, reg b) { return _mm256_cmpeq_epi32(a, b); }
    // mask ? when_set : otherwise (masks are whole lanes of ones or zeros)
    static reg select(reg mask, reg when_set, reg otherwise) { return _mm256_blendv_epi8(otherwise, when_set, mask); }
    // The unpacks and the pack work within each 128-bit half; used in pairs they undo each other.
    static reg unpacklo8(reg a, reg b) { return _mm256_unpacklo_epi8(a, b); }
    static reg unpackhi8(reg a, reg b) { return _mm256_unpackhi_epi8(a, b); }
    static reg unpacklo32(reg a, reg b) { return _mm256_unpacklo_epi32(a, b); }
    static reg unpackhi32(reg a, reg b) { return _mm256_unpackhi_epi32(a, b); }
    // One bit per byte lane; all_lanes when every byte's top bit is set.
    static int movemask8(reg a) { return _mm256_movemask_epi8(a); }
    static constexpr int all_lanes = -1;
    static reg packus16(reg a, reg b) { return _mm256_packus_epi16(a, b); }
    // Eight alpha entries as pairs, four to each 128-bit half: [a0 a0 .. a3 a3 | a4 a4 .. a7 a7].
    static reg load_entry_pairs(const std::int16_t* p)
    {
        reg v = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        return _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
    }
};

} // namespace

const f_surface_kernels surface_kernels_avx2 = make_kernels<avx2>("avx2");
