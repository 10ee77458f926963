// The pixel kernels on SSE2 (every x86-64 processor has it): eight 16-bit or four 32-bit pixels a step.
#include <emmintrin.h>

#include "f_surface_simd.h"

namespace {

struct sse2 {
    using reg = __m128i;
    static constexpr int bytes = 16;

    static const f_surface_kernels& narrower() { return surface_kernels_plain; }

    static reg load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void store(void* p, reg v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    static reg zero() { return _mm_setzero_si128(); }
    static reg set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static reg set32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static reg set64(std::uint64_t v) { return _mm_set1_epi64x(static_cast<long long>(v)); }
    static reg and_(reg a, reg b) { return _mm_and_si128(a, b); }
    static reg or_(reg a, reg b) { return _mm_or_si128(a, b); }
    static reg add16(reg a, reg b) { return _mm_add_epi16(a, b); }
    static reg sub16(reg a, reg b) { return _mm_sub_epi16(a, b); }
    static reg mullo16(reg a, reg b) { return _mm_mullo_epi16(a, b); }
    static reg mulhi_u16(reg a, reg b) { return _mm_mulhi_epu16(a, b); }
    // Unsigned minimum: a less what it exceeds b by.
    static reg min_u16(reg a, reg b) { return _mm_sub_epi16(a, _mm_subs_epu16(a, b)); }
    template <int n> static reg srli16(reg a) { return _mm_srli_epi16(a, n); }
    template <int n> static reg srai16(reg a) { return _mm_srai_epi16(a, n); }
    template <int n> static reg slli16(reg a) { return _mm_slli_epi16(a, n); }
    static reg cmpeq16(reg a, reg b) { return _mm_cmpeq_epi16(a, b); }
    static reg cmpeq32(reg a, reg b) { return _mm_cmpeq_epi32(a, b); }
    // mask ? when_set : otherwise
    static reg select(reg mask, reg when_set, reg otherwise)
    {
        return _mm_or_si128(_mm_and_si128(mask, when_set), _mm_andnot_si128(mask, otherwise));
    }
    static reg unpacklo8(reg a, reg b) { return _mm_unpacklo_epi8(a, b); }
    static reg unpackhi8(reg a, reg b) { return _mm_unpackhi_epi8(a, b); }
    static reg unpacklo32(reg a, reg b) { return _mm_unpacklo_epi32(a, b); }
    static reg unpackhi32(reg a, reg b) { return _mm_unpackhi_epi32(a, b); }
    // One bit per byte lane; all_lanes when every byte's top bit is set.
    static int movemask8(reg a) { return _mm_movemask_epi8(a); }
    static constexpr int all_lanes = 0xFFFF;
    static reg packus16(reg a, reg b) { return _mm_packus_epi16(a, b); }
    // Four alpha entries as [a0 a0 a1 a1 a2 a2 a3 a3].
    static reg load_entry_pairs(const std::int16_t* p)
    {
        reg v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return _mm_unpacklo_epi16(v, v);
    }
};

} // namespace

const f_surface_kernels surface_kernels_sse2 = make_kernels<sse2>("sse2");
