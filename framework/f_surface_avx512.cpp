// The pixel kernels on AVX-512 (F, BW, VL and VBMI2): thirty-two 16-bit or sixteen 32-bit pixels
// a step. Compiled with those instruction sets enabled and reached only after the processor check
// says they all exist.
//
// Mask registers carry the key test straight into the store, so a keyed kernel never reads the
// target unless its arithmetic needs it, and a row's last step loads and stores only the lanes
// that lie inside the rectangle (masked-out lanes are neither read nor written).
//
// 15- and 16-bit tints look their channels up in tables of 32 or 64 words built with the plain
// form's own arithmetic for the call's factor and colour; the keyed blend takes its products
// from tables and multiplies; the alpha-map blend has a factor per pixel and computes each
// channel in place. Every result is exactly the plain form's.
#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "f_surface_kernels.h"

namespace {

using reg = __m512i;

// Ternary-logic selectors: bitwise C ? A : B, and A | B | C.
constexpr int select_c = 0xE4;
constexpr int or3 = 0xFE;

template <class mask> constexpr mask lanes_below(int count)
{
    constexpr int n = sizeof(mask) * 8;
    return count >= n ? static_cast<mask>(~static_cast<mask>(0)) : static_cast<mask>((static_cast<mask>(1) << count) - 1);
}

// One row's start in each picture; the source and the alpha map are null when unused.
struct row_pointers {
    const std::uint8_t* s;
    std::uint8_t* d;
    const std::int16_t* alpha;
};

// Calls op(whole, row, x, lanes) over the rectangle, a step of 64 bytes at a time. whole is
// std::true_type for a full step (lanes all set) and std::false_type for a row's last, shorter
// one, whose loads and stores touch only the lanes inside the rectangle.
template <int bytes, class op_type> void each_step(const f_kernel_args& a, op_type op)
{
    using mask = std::conditional_t<bytes == 2, __mmask32, __mmask16>;
    constexpr int n = 64 / bytes;
    constexpr mask all = static_cast<mask>(~static_cast<mask>(0));
    // Local copies: the stores below could alias the arguments as far as the compiler knows.
    const int width = a.width, height = a.height;
    const mask tail = lanes_below<mask>(width % n);
    for (int y = 0; y < height; ++y) {
        const row_pointers r{a.source != nullptr ? a.source + y * a.source_pitch : nullptr, a.target + y * a.target_pitch,
                             a.alpha != nullptr ? a.alpha + y * a.alpha_pitch : nullptr};
        int x = 0;
        for (; x <= width - 2 * n; x += 2 * n) {
            op(std::true_type{}, r, x, all);
            op(std::true_type{}, r, x + n, all);
        }
        if (x <= width - n) {
            op(std::true_type{}, r, x, all);
            x += n;
        }
        if (x < width)
            op(std::false_type{}, r, x, tail);
    }
}

// The compiler would fold a loaded vector into each instruction that uses it, loading it again
// every time; kept opaque in a register, it is loaded once.
inline reg in_register(reg v)
{
    asm("" : "+v"(v));
    return v;
}

reg set16(int v)
{
    return _mm512_set1_epi16(static_cast<short>(v));
}

// What the 15- and 16-bit kernels and the 32-bit ones differ in: the lane width and the key test.
struct lanes16 {
    using mask = __mmask32;
    static constexpr int bytes = 2;
    static reg splat(std::uint32_t v) { return set16(static_cast<int>(v)); }
    // A full step loads and stores whole vectors; a shorter one touches only its lanes.
    template <class whole_type> static reg load(whole_type, const void* p, mask m)
    {
        if constexpr (whole_type::value)
            return in_register(_mm512_loadu_si512(p));
        else
            return _mm512_maskz_loadu_epi16(m, p);
    }
    template <class whole_type> static void store(whole_type, void* p, mask m, reg v)
    {
        if constexpr (whole_type::value)
            _mm512_storeu_si512(p, v);
        else
            store_kept(p, m, v);
    }
    static void store_kept(void* p, mask keep, reg v) { _mm512_mask_storeu_epi16(p, keep, v); }
    // Key pixels compare on all 16 bits.
    static mask keep(reg p, reg key, mask lanes) { return _mm512_mask_cmpneq_epu16_mask(lanes, p, key); }
};

struct lanes32 {
    using mask = __mmask16;
    static constexpr int bytes = 4;
    static reg splat(std::uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
    template <class whole_type> static reg load(whole_type, const void* p, mask m)
    {
        if constexpr (whole_type::value)
            return in_register(_mm512_loadu_si512(p));
        else
            return _mm512_maskz_loadu_epi32(m, p);
    }
    template <class whole_type> static void store(whole_type, void* p, mask m, reg v)
    {
        if constexpr (whole_type::value)
            _mm512_storeu_si512(p, v);
        else
            store_kept(p, m, v);
    }
    static void store_kept(void* p, mask keep, reg v) { _mm512_mask_storeu_epi32(p, keep, v); }
    // Key pixels compare on their low 24 bits.
    static mask keep(reg p, reg key, mask lanes)
    {
        return _mm512_mask_test_epi32_mask(lanes, _mm512_xor_si512(p, key), _mm512_set1_epi32(0xFFFFFF));
    }
};

// The kernels that copy, fill, punch or tint, written once for both lane widths; tinted_type,
// built from the call's arguments, turns a vector of source pixels into tinted ones.
template <class lanes, class tinted_type> struct copying_kernels {
    using mask = typename lanes::mask;
    static constexpr int bytes = lanes::bytes;

    static void blit_keyed(const f_kernel_args& a)
    {
        const reg key = lanes::splat(a.source_key);
        each_step<bytes>(a, [&](auto whole, const row_pointers& row, int x, mask m) {
            reg p = lanes::load(whole, row.s + bytes * x, m);
            lanes::store_kept(row.d + bytes * x, lanes::keep(p, key, m), p);
        });
    }

    static void punch(const f_kernel_args& a)
    {
        const reg key = lanes::splat(a.source_key), hole = lanes::splat(a.target_key);
        each_step<bytes>(a, [&](auto whole, const row_pointers& row, int x, mask m) {
            lanes::store_kept(row.d + bytes * x, lanes::keep(lanes::load(whole, row.s + bytes * x, m), key, m), hole);
        });
    }

    static void fill(const f_kernel_args& a)
    {
        const reg v = lanes::splat(a.colour);
        each_step<bytes>(a, [&](auto whole, const row_pointers& row, int x, mask m) {
            lanes::store(whole, row.d + bytes * x, m, v);
        });
    }

    static void tint(const f_kernel_args& a)
    {
        const tinted_type tinted(a);
        each_step<bytes>(a, [&](auto whole, const row_pointers& row, int x, mask m) {
            lanes::store(whole, row.d + bytes * x, m, tinted(lanes::load(whole, row.s + bytes * x, m)));
        });
    }

    static void tint_keyed(const f_kernel_args& a)
    {
        const tinted_type tinted(a);
        const reg key = lanes::splat(a.source_key);
        each_step<bytes>(a, [&](auto whole, const row_pointers& row, int x, mask m) {
            reg p = lanes::load(whole, row.s + bytes * x, m);
            lanes::store_kept(row.d + bytes * x, lanes::keep(p, key, m), tinted(p));
        });
    }
};

// The transparency of each pixel of blend_alpha_map: its entry, where one outside 0..256
// (negative ones read as large) counts as 256, combined with the overall transparency f when
// there is one: 256 - floor((256 - f) * (256 - entry) / 256).
template <bool overall> struct pixel_transparency {
    reg scaled_keep, full;
    explicit pixel_transparency(int factor) : scaled_keep(set16((256 - factor) << 8)), full(set16(256)) {}
    reg operator()(reg entries) const
    {
        reg f = _mm512_min_epu16(entries, full);
        if constexpr (overall)
            f = _mm512_sub_epi16(full, _mm512_mulhi_epu16(scaled_keep, _mm512_sub_epi16(full, f)));
        return f;
    }
};

// 15- and 16-bit pixels.
template <int red_shift, int green_bits> struct kernels16 : lanes16 {
    static constexpr int green_mask = (1 << green_bits) - 1;
    static constexpr int red_field = 31 << red_shift, green_field = green_mask << 5;
    // The top bit of a 15-bit pixel is no channel: every mixed result leaves it 0.
    static constexpr int pixel_bits = red_shift == 10 ? 0x7FFF : 0xFFFF;

    // s + floor((t - s) * f / 256) in every lane, the plain form's mix of one channel.
    static reg mix(reg s, reg t, reg f) { return _mm512_add_epi16(s, _mm512_srai_epi16(_mm512_mullo_epi16(_mm512_sub_epi16(t, s), f), 8)); }

    // Word tables indexed by a channel's value; green has 64 entries at 6 bits (two registers).
    // value_of maps a register of indices to the entries, a register at a time.
    struct table {
        reg low, high;
    };

    template <class value_of> static table make_table(value_of value)
    {
        const reg first = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                           12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        return {value(first), value(_mm512_add_epi16(first, set16(32)))};
    }

    // Looks up each lane's channel; the instruction reads only the index's low 5 (or 6) bits, so
    // the channel needs shifting down but no masking.
    static reg red_of(reg p, const table& t) { return _mm512_permutexvar_epi16(_mm512_srli_epi16(p, red_shift), t.low); }
    static reg green_of(reg p, const table& t)
    {
        reg i = _mm512_srli_epi16(p, 5);
        if constexpr (green_bits == 6)
            return _mm512_permutex2var_epi16(t.low, i, t.high);
        else
            return _mm512_permutexvar_epi16(i, t.low);
    }
    static reg blue_of(reg p, const table& t) { return _mm512_permutexvar_epi16(p, t.low); }

    // The three tables of a tint: each channel's result, already in its place.
    struct tint_tables {
        table r, g, b;
        explicit tint_tables(const f_kernel_args& a)
        {
            const int c = static_cast<int>(a.colour);
            const reg f = set16(a.factor);
            const reg cr = set16((c >> red_shift) & 31), cg = set16((c >> 5) & green_mask), cb = set16(c & 31);
            r = make_table([&](reg i) { return _mm512_slli_epi16(mix(i, cr, f), red_shift); });
            g = make_table([&](reg i) { return _mm512_slli_epi16(mix(i, cg, f), 5); });
            b = make_table([&](reg i) { return mix(i, cb, f); });
        }
        reg operator()(reg p) const { return _mm512_ternarylogic_epi32(red_of(p, r), green_of(p, g), blue_of(p, b), or3); }
    };

    // A blend by one factor f is floor((s * (256 - f) + t * f) / 256) per channel, from the two
    // products s * (256 - f) and t * f. Red is multiplied where it stands (the high half of
    // (s & red) * (k << 8) is s_r * k scaled to fill the lane, so the result is the sum's top
    // bits); green and blue products come from tables, blue's scaled to put its result at the top.
    // One double shift then joins green, moved down to its place, and blue's top bits.
    static void blend_keyed(const f_kernel_args& a)
    {
        const int f = a.factor, k = 256 - f;
        // At the ends of the range the result is the source (a keyed copy) or the target itself.
        if (f == 0) {
            copying_kernels<lanes16, tint_tables>::blit_keyed(a);
            return;
        }
        if (f == 256)
            return;
        const reg source_part = set16(k), target_part = set16(f);
        const table sg = make_table([&](reg i) { return _mm512_mullo_epi16(i, source_part); });
        const table tg = make_table([&](reg i) { return _mm512_mullo_epi16(i, target_part); });
        const table sb = make_table([&](reg i) { return _mm512_slli_epi16(_mm512_mullo_epi16(i, source_part), 3); });
        const table tb = make_table([&](reg i) { return _mm512_slli_epi16(_mm512_mullo_epi16(i, target_part), 3); });
        const reg key = set16(static_cast<int>(a.source_key));
        const reg red_bits = set16(red_field);
        const reg keep_high = set16(k << 8), take_high = set16(f << 8);
        each_step<2>(a, [&](auto whole, const row_pointers& row, int x, __mmask32 m) {
            const std::uint8_t* s = row.s + 2 * x;
            std::uint8_t* d = row.d + 2 * x;
            reg p = load(whole, s, m), q = load(whole, d, m);
            reg r = _mm512_add_epi16(_mm512_mulhi_epu16(_mm512_and_si512(p, red_bits), keep_high),
                                     _mm512_mulhi_epu16(_mm512_and_si512(q, red_bits), take_high));
            reg g = _mm512_srli_epi16(_mm512_add_epi16(green_of(p, sg), green_of(q, tg)), 8);
            reg b = _mm512_add_epi16(blue_of(p, sb), blue_of(q, tb));
            // Green's result above blue's (the top five bits of b), then red from r's top bits.
            reg v = _mm512_ternarylogic_epi32(r, _mm512_shldi_epi16(g, b, 5), red_bits, select_c);
            store_kept(d, keep(p, key, m), v);
        });
    }

    // A factor per pixel: each channel becomes s + floor((t - s) * f / 256), added to the source
    // pixel in its place. Every channel's result stays inside its field, so no carry crosses into
    // the next one.
    template <bool overall> static void blend_alpha_map(const f_kernel_args& a)
    {
        const pixel_transparency<overall> transparency(a.factor);
        const reg key = set16(static_cast<int>(a.source_key));
        const reg green_bits_v = set16(green_field), blue_bits = set16(31);
        const reg red_out = set16((0xFFFF << red_shift) & 0xFFFF), pixel_mask = set16(pixel_bits);
        each_step<2>(a, [&](auto whole, const row_pointers& row, int x, __mmask32 m) {
            const std::uint8_t* s = row.s + 2 * x;
            std::uint8_t* d = row.d + 2 * x;
            const std::int16_t* al = row.alpha + x;
            reg p = load(whole, s, m), q = load(whole, d, m);
            reg f = transparency(load(whole, al, m));
            // Red: floor(d * f / 256) << shift is the low 16 bits of d * (f << (shift - 8)), cut below.
            const reg f_scaled = _mm512_slli_epi16(f, red_shift - 8);
            reg dr = _mm512_sub_epi16(_mm512_srli_epi16(q, red_shift), _mm512_srli_epi16(p, red_shift));
            reg r = _mm512_and_si512(_mm512_mullo_epi16(dr, f_scaled), red_out);
            // Green, held at its place (d << 5): the high half of (d << 5) * (f << 3) is floor(d * f / 256).
            reg dg = _mm512_sub_epi16(_mm512_and_si512(q, green_bits_v), _mm512_and_si512(p, green_bits_v));
            reg g = _mm512_slli_epi16(_mm512_mulhi_epi16(dg, red_shift == 11 ? f_scaled : _mm512_slli_epi16(f, 3)), 5);
            // Blue at the bottom.
            reg db = _mm512_sub_epi16(_mm512_and_si512(q, blue_bits), _mm512_and_si512(p, blue_bits));
            reg b = _mm512_srai_epi16(_mm512_mullo_epi16(db, f), 8);
            reg v = _mm512_add_epi16(_mm512_add_epi16(p, r), _mm512_add_epi16(g, b));
            if constexpr (pixel_bits != 0xFFFF)
                v = _mm512_and_si512(v, pixel_mask);
            store_kept(d, keep(p, key, m), v);
        });
    }

    static constexpr int family() { return red_shift == 10 ? family_rgb555 : family_rgb565; }
};

// 32-bit pixels: bytes widened to 16-bit lanes (within each 128-bit block), mixed and packed.
// Every byte is mixed as a channel; the fourth carries no meaning.
struct kernels32 : lanes32 {
    static reg mix(reg s, reg t, reg keep_low, reg f_low, reg keep_high, reg f_high)
    {
        reg zero = _mm512_setzero_si512();
        reg low = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(s, zero), keep_low),
                                   _mm512_mullo_epi16(_mm512_unpacklo_epi8(t, zero), f_low));
        reg high = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(s, zero), keep_high),
                                    _mm512_mullo_epi16(_mm512_unpackhi_epi8(t, zero), f_high));
        return _mm512_packus_epi16(_mm512_srli_epi16(low, 8), _mm512_srli_epi16(high, 8));
    }

    // (s * (256 - f) + colour * f) >> 8 per byte, colour * f ready in each 16-bit lane.
    struct tint_constants {
        reg keep, toward;
        explicit tint_constants(const f_kernel_args& a)
        {
            std::uint64_t c = a.colour, f = static_cast<std::uint64_t>(a.factor);
            std::uint64_t lanes = ((c & 0xFF) * f) | (((c >> 8) & 0xFF) * f) << 16 | (((c >> 16) & 0xFF) * f) << 32;
            keep = set16(256 - a.factor);
            toward = _mm512_set1_epi64(static_cast<long long>(lanes));
        }
        reg operator()(reg p) const
        {
            reg zero = _mm512_setzero_si512();
            reg low = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(p, zero), keep), toward);
            reg high = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(p, zero), keep), toward);
            return _mm512_packus_epi16(_mm512_srli_epi16(low, 8), _mm512_srli_epi16(high, 8));
        }
    };

    static void blend_keyed(const f_kernel_args& a)
    {
        const reg f = set16(a.factor), k = set16(256 - a.factor), key = splat(a.source_key);
        each_step<4>(a, [&](auto whole, const row_pointers& row, int x, __mmask16 m) {
            const std::uint8_t* s = row.s + 4 * x;
            std::uint8_t* d = row.d + 4 * x;
            reg p = load(whole, s, m), q = load(whole, d, m);
            store_kept(d, keep(p, key, m), mix(p, q, k, f, k, f));
        });
    }

    template <bool overall> static void blend_alpha_map(const f_kernel_args& a)
    {
        const pixel_transparency<overall> transparency(a.factor);
        const reg full = set16(256), key = splat(a.source_key);
        // Lane j of a 128-bit block widens pixel 4 * block + j / 4 (low unpack) or that plus 2 (high).
        alignas(64) static constexpr std::int16_t low[32] = {0, 0, 0, 0, 1, 1, 1, 1, 4, 4, 4, 4, 5, 5, 5, 5,
                                                             8, 8, 8, 8, 9, 9, 9, 9, 12, 12, 12, 12, 13, 13, 13, 13};
        alignas(64) static constexpr std::int16_t high[32] = {2, 2, 2, 2, 3, 3, 3, 3, 6, 6, 6, 6, 7, 7, 7, 7,
                                                              10, 10, 10, 10, 11, 11, 11, 11, 14, 14, 14, 14, 15, 15, 15, 15};
        const reg spread_low = _mm512_load_si512(low), spread_high = _mm512_load_si512(high);
        each_step<4>(a, [&](auto whole, const row_pointers& row, int x, __mmask16 m) {
            const std::uint8_t* s = row.s + 4 * x;
            std::uint8_t* d = row.d + 4 * x;
            const std::int16_t* al = row.alpha + x;
            reg p = load(whole, s, m), q = load(whole, d, m);
            // Sixteen entries, one per pixel, then each repeated over its pixel's four 16-bit lanes
            // in the order the unpacks of mix() widen the pixels: two pixels a half of each block.
            reg e = _mm512_maskz_loadu_epi16(static_cast<__mmask32>(m), al);
            reg f = transparency(e);
            reg f_low = _mm512_permutexvar_epi16(spread_low, f), f_high = _mm512_permutexvar_epi16(spread_high, f);
            reg v = mix(p, q, _mm512_sub_epi16(full, f_low), f_low, _mm512_sub_epi16(full, f_high), f_high);
            store_kept(d, keep(p, key, m), v);
        });
    }
};

using k555 = kernels16<10, 5>;
using k565 = kernels16<11, 6>;
using k32 = kernels32;
using c555 = copying_kernels<lanes16, k555::tint_tables>;
using c565 = copying_kernels<lanes16, k565::tint_tables>;
using c32 = copying_kernels<lanes32, k32::tint_constants>;

// The alpha-map blends, each chosen once per call: with an overall transparency or without.
template <class kernels> void blend_alpha_map(const f_kernel_args& a)
{
    if (a.factor != 0)
        kernels::template blend_alpha_map<true>(a);
    else
        kernels::template blend_alpha_map<false>(a);
}

// Whole rows, a step of 64 bytes; args.width counts bytes.
void copy(const f_kernel_args& a)
{
    const int whole = a.width - a.width % 64;
    const __mmask64 tail = a.width == whole ? 0 : ~0ull >> (64 - (a.width - whole));
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* s = a.source + y * a.source_pitch;
        std::uint8_t* d = a.target + y * a.target_pitch;
        int x = 0;
        for (; x + 128 <= whole; x += 128) {
            reg v0 = _mm512_loadu_si512(s + x), v1 = _mm512_loadu_si512(s + x + 64);
            _mm512_storeu_si512(d + x, v0);
            _mm512_storeu_si512(d + x + 64, v1);
        }
        if (x < whole)
            _mm512_storeu_si512(d + x, _mm512_loadu_si512(s + x));
        if (tail != 0)
            _mm512_mask_storeu_epi8(d + whole, tail, _mm512_maskz_loadu_epi8(tail, s + whole));
    }
}

} // namespace

const f_surface_kernels surface_kernels_avx512 = {
    "avx512",
    copy,
    {c555::blit_keyed, c565::blit_keyed, nullptr, c32::blit_keyed},
    {c555::fill, c565::fill, nullptr, c32::fill},
    {c555::tint, c565::tint, nullptr, c32::tint},
    {c555::tint_keyed, c565::tint_keyed, nullptr, c32::tint_keyed},
    {k555::blend_keyed, k565::blend_keyed, nullptr, k32::blend_keyed},
    {blend_alpha_map<k555>, blend_alpha_map<k565>, nullptr, blend_alpha_map<k32>},
    {c555::punch, c565::punch, nullptr, c32::punch},
};
