// The pixel kernels on AVX2: sixteen 16-bit or eight 32-bit pixels a vector, two vectors a step
// (one for the 15- and 16-bit alpha-map blend: two of its vectors in flight need more than the
// sixteen registers, and the spills cost more than the overlap gains).
// Compiled with -mavx2 and reached only after the processor check says the instructions exist.
//
// No kernel branches on the pixels: a keyed one loads the target and blends it back under the
// key lanes, so a sprite whose key pixels come and go along a row costs no mispredicted jumps.
// A row whose width is not a multiple of the vector computes its last pixels from the untouched
// pixels first and stores them after the others, in a vector overlapping the one before or, for
// the arithmetic kernels, in half a vector shared with the next row; rows narrower than one
// vector go to the SSE2 set. The kernels take their constants by value, so that they stay in
// registers through the loop. Every result is exactly the plain form's.
#include <immintrin.h>

#include <cstdint>
#include <initializer_list>

#include "f_surface_kernels.h"

namespace {

using reg = __m256i;

// The compiler would fold a loaded vector into each instruction that uses it, loading it again
// every time; kept opaque in a register, it is loaded once.
reg load(const void* p)
{
    reg v = _mm256_loadu_si256(static_cast<const reg*>(p));
    asm("" : "+x"(v));
    return v;
}

void store(void* p, reg v)
{
    _mm256_storeu_si256(static_cast<reg*>(p), v);
}

reg set16(int v)
{
    return _mm256_set1_epi16(static_cast<short>(v));
}

reg set32(std::uint32_t v)
{
    return _mm256_set1_epi32(static_cast<int>(v));
}

// when_set where the mask's lanes are set, otherwise the other (masks are whole lanes).
reg select(reg mask, reg when_set, reg otherwise)
{
    return _mm256_blendv_epi8(otherwise, when_set, mask);
}

// Where the pixels of a step come from and go to: whole vectors of one row, whose source and
// alpha map are null when unused...
struct one_row {
    const std::uint8_t* s;
    std::uint8_t* d;
    const std::int16_t* alpha;

    reg source(std::ptrdiff_t offset) const { return load(s + offset); }
    reg target(std::ptrdiff_t offset) const { return load(d + offset); }
    // The alpha entries of sixteen pixels from x, and of eight (in the low half).
    reg entries(int x) const { return load(alpha + x); }
    __m128i eight_entries(int x) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + x)); }
    void put(std::ptrdiff_t offset, reg v) const { store(d + offset, v); }
};

// ... or half a vector from each of two rows (the first in the low half): the last pixels of
// two rows, where each row has no more than half a vector left after its whole vectors.
struct two_rows {
    one_row first, second;

    static reg join(const void* low, const void* high)
    {
        reg v = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(low))),
                                        _mm_loadu_si128(static_cast<const __m128i*>(high)), 1);
        asm("" : "+x"(v));
        return v;
    }
    reg source(std::ptrdiff_t offset) const { return join(first.s + offset, second.s + offset); }
    reg target(std::ptrdiff_t offset) const { return join(first.d + offset, second.d + offset); }
    reg entries(int x) const { return join(first.alpha + x, second.alpha + x); }
    __m128i eight_entries(int x) const
    {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first.alpha + x)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second.alpha + x)));
    }
    void put(std::ptrdiff_t offset, reg v) const
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first.d + offset), _mm256_castsi256_si128(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(second.d + offset), _mm256_extracti128_si256(v, 1));
    }
};

// How a row's last pixels are done when its width is not a multiple of the vector: in a vector
// that overlaps the one before (worth it where a step costs little beside its loads and stores),
// or, when no more than half a vector is left, in half a vector shared with the next row (worth
// it where a step is much arithmetic).
enum class tails { overlapped, shared };

// Stores op(rows, x), the results for the vector of pixels that starts at x, over the rectangle,
// per_step (1 or 2) vectors of a row a step. A row's last pixels are computed first, from the untouched pixels, and stored after the
// others. Rows share a step only when the source and the target do not overlap, so that no row
// reads what another has written. Everything is inlined into it, so that op's constants stay in
// registers through every loop.
template <int bytes, tails tail_kind = tails::shared, int per_step = 2, class op_type>
__attribute__((flatten)) void each_vector(const f_kernel_args& a, f_kernel narrower, op_type op)
{
    constexpr int n = 32 / bytes;
    // Local copies: the stores below could alias the arguments as far as the compiler knows.
    const int width = a.width, height = a.height;
    if (width < n) {
        narrower(a);
        return;
    }
    const int rest = width % n, whole = width - rest;
    const std::uint8_t* source = a.source;
    std::uint8_t* target = a.target;
    const std::int16_t* alpha = a.alpha;
    const std::ptrdiff_t source_pitch = a.source_pitch, target_pitch = a.target_pitch, alpha_pitch = a.alpha_pitch;
    const auto address = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::ptrdiff_t row_bytes = static_cast<std::ptrdiff_t>(width) * bytes;
    const bool apart = source == nullptr ||
                       address(source + (height - 1) * source_pitch + row_bytes) <= address(target) ||
                       address(target + (height - 1) * target_pitch + row_bytes) <= address(source);
    const bool halves = tail_kind == tails::shared && rest != 0 && rest <= n / 2 && apart;
    auto row = [&](int y) {
        return one_row{source != nullptr ? source + y * source_pitch : nullptr, target + y * target_pitch,
                       alpha != nullptr ? alpha + y * alpha_pitch : nullptr};
    };
    auto whole_vectors = [&](const one_row& r) {
        int x = 0;
        if constexpr (per_step == 2) {
            for (; x <= whole - 2 * n; x += 2 * n) {
                const reg v0 = op(r, x), v1 = op(r, x + n);
                r.put(bytes * x, v0);
                r.put(bytes * (x + n), v1);
            }
            if (x < whole)
                r.put(bytes * x, op(r, x));
        } else {
            for (; x < whole; x += n)
                r.put(bytes * x, op(r, x));
        }
    };
    int y = 0;
    if (halves) {
        const int last = width - n / 2;
        for (; y + 1 < height; y += 2) {
            const two_rows r{row(y), row(y + 1)};
            const reg tail = op(r, last);
            for (const one_row* each : {&r.first, &r.second})
                whole_vectors(*each);
            r.put(bytes * last, tail);
        }
    }
    const int last = width - n;
    for (; y < height; ++y) {
        const one_row r = row(y);
        const reg tail = rest != 0 ? op(r, last) : _mm256_setzero_si256();
        whole_vectors(r);
        if (rest != 0)
            r.put(bytes * last, tail);
    }
}

// What the 15- and 16-bit kernels and the 32-bit ones differ in: the lane width and the key test.
struct lanes16 {
    static constexpr int bytes = 2;
    static reg splat(std::uint32_t v) { return set16(static_cast<int>(v)); }
    // Key pixels compare on all 16 bits.
    struct key_test {
        reg key;
        explicit key_test(const f_kernel_args& a) : key(splat(a.source_key)) {}
        reg operator()(reg p) const { return _mm256_cmpeq_epi16(p, key); }
    };
};

struct lanes32 {
    static constexpr int bytes = 4;
    static reg splat(std::uint32_t v) { return set32(v); }
    // Key pixels compare on their low 24 bits.
    struct key_test {
        reg key, rgb;
        explicit key_test(const f_kernel_args& a) : key(splat(a.source_key)), rgb(set32(0xFFFFFF)) {}
        reg operator()(reg p) const { return _mm256_cmpeq_epi32(_mm256_and_si256(p, rgb), key); }
    };
};

// The kernels that copy, fill, punch or tint, written once for both lane widths; tint_choice::with
// runs a body with the tint of the call's arguments, which turns a vector of source pixels into
// tinted ones.
template <class lanes, class tint_choice, int family> struct copying_kernels {
    static constexpr int bytes = lanes::bytes;
    using key_test = typename lanes::key_test;

    static const f_surface_kernels& narrower() { return surface_kernels_sse2; }

    static void blit_keyed(const f_kernel_args& a)
    {
        const key_test is_key(a);
        each_vector<bytes, tails::overlapped>(a, narrower().blit_keyed[family], [=](const auto& r, int x) {
            const reg p = r.source(bytes * x);
            return select(is_key(p), r.target(bytes * x), p);
        });
    }

    static void punch(const f_kernel_args& a)
    {
        const key_test is_key(a);
        const reg hole = lanes::splat(a.target_key);
        each_vector<bytes, tails::overlapped>(a, narrower().punch[family], [=](const auto& r, int x) {
            return select(is_key(r.source(bytes * x)), r.target(bytes * x), hole);
        });
    }

    static void fill(const f_kernel_args& a)
    {
        const reg v = lanes::splat(a.colour);
        each_vector<bytes, tails::overlapped>(a, narrower().fill[family], [=](const auto&, int) { return v; });
    }

    static void tint(const f_kernel_args& a)
    {
        tint_choice::with(a, [&](const auto tinted) {
            each_vector<bytes>(a, narrower().tint[family],
                               [=](const auto& r, int x) { return tinted(r.source(bytes * x)); });
        });
    }

    static void tint_keyed(const f_kernel_args& a)
    {
        const key_test is_key(a);
        tint_choice::with(a, [&](const auto tinted) {
            each_vector<bytes>(a, narrower().tint_keyed[family], [=](const auto& r, int x) {
                const reg p = r.source(bytes * x);
                return select(is_key(p), r.target(bytes * x), tinted(p));
            });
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
        reg f = _mm256_min_epu16(entries, full);
        if constexpr (overall)
            f = _mm256_sub_epi16(full, _mm256_mulhi_epu16(scaled_keep, _mm256_sub_epi16(full, f)));
        return f;
    }
};

// 15- and 16-bit pixels. Each channel becomes s + floor((t - s) * f / 256), computed where the
// channel stands in the pixel and added to the source pixel: every channel's result stays inside
// its field, so no carry crosses into the next one.
template <int red_shift, int green_bits> struct kernels16 : lanes16 {
    static constexpr int green_mask = (1 << green_bits) - 1;
    static constexpr int red_field = 31 << red_shift, green_field = green_mask << 5;
    // The top bit of a 15-bit pixel is no channel: the arithmetic reads pixels without it, which
    // leaves it 0 in every result.
    static constexpr int pixel_bits = red_shift == 10 ? 0x7FFF : 0xFFFF;
    static constexpr int family = red_shift == 10 ? family_rgb555 : family_rgb565;

    // The moves of the three channels from p towards q by the factors in f (0..256 a lane),
    // given as f, f << (red_shift - 8) and f << 3; the result is p moved.
    struct mixer {
        reg pixel_mask, red_out, green_bits_v, blue_bits;

        mixer()
            : pixel_mask(set16(pixel_bits)), red_out(set16((0xFFFF << red_shift) & 0xFFFF)), green_bits_v(set16(green_field)),
              blue_bits(set16(31))
        {
        }

        // Pixels with their top bit cleared where it is no channel.
        reg clean(reg p) const
        {
            if constexpr (pixel_bits != 0xFFFF)
                return _mm256_and_si256(p, pixel_mask);
            else
                return p;
        }

        reg operator()(reg p, reg q, reg f, reg f_red, reg f_green) const
        {
            // Red: floor(d * f / 256) << shift is the low 16 bits of d * (f << (shift - 8)), cut
            // below the field; added to the pixel, whatever it carries above the field cancels.
            const reg dr = _mm256_sub_epi16(_mm256_srli_epi16(q, red_shift), _mm256_srli_epi16(p, red_shift));
            const reg r = _mm256_and_si256(_mm256_mullo_epi16(dr, f_red), red_out);
            // Green, held at its place (d << 5): the high half of (d << 5) * (f << 3) is floor(d * f / 256).
            const reg dg = _mm256_sub_epi16(_mm256_and_si256(q, green_bits_v), _mm256_and_si256(p, green_bits_v));
            const reg g = _mm256_slli_epi16(_mm256_mulhi_epi16(dg, f_green), 5);
            // Blue at the bottom.
            const reg db = _mm256_sub_epi16(_mm256_and_si256(q, blue_bits), _mm256_and_si256(p, blue_bits));
            const reg b = _mm256_srai_epi16(_mm256_mullo_epi16(db, f), 8);
            return _mm256_add_epi16(_mm256_add_epi16(p, r), _mm256_add_epi16(g, b));
        }
    };

    // The moves of the three channels from the pixels `from` towards the pixels `to` by one
    // factor F of 0..128 for every lane, added to `from`: s + floor((t - s) * F / 256) per channel.
    // With F at most 128, -F << 8 fits in 16 signed bits, and blue's move is the high half of
    // (from - to) * (-F << 8) with nothing to shift. A larger factor f mixes the other way round:
    // s + floor((t - s) * f / 256) = t + floor((s - t) * (256 - f) / 256).
    struct uniform_mixer {
        reg red_out, green_bits_v, blue_bits, f_red, f_green, f_blue;

        explicit uniform_mixer(int f)
            : red_out(set16((0xFFFF << red_shift) & 0xFFFF)), green_bits_v(set16(green_field)), blue_bits(set16(31)),
              f_red(set16(f << (red_shift - 8))), f_green(set16(f << 3)), f_blue(set16(-(f << 8)))
        {
        }

        // Both pixels come with their top bit cleared where it is no channel.
        reg operator()(reg from, reg to) const
        {
            const reg dr = _mm256_sub_epi16(_mm256_srli_epi16(to, red_shift), _mm256_srli_epi16(from, red_shift));
            const reg r = _mm256_and_si256(_mm256_mullo_epi16(dr, f_red), red_out);
            const reg dg = _mm256_sub_epi16(_mm256_and_si256(to, green_bits_v), _mm256_and_si256(from, green_bits_v));
            const reg g = _mm256_slli_epi16(_mm256_mulhi_epi16(dg, f_green), 5);
            const reg db = _mm256_sub_epi16(_mm256_and_si256(from, blue_bits), _mm256_and_si256(to, blue_bits));
            const reg b = _mm256_mulhi_epi16(db, f_blue);
            return _mm256_add_epi16(_mm256_add_epi16(from, r), _mm256_add_epi16(g, b));
        }
    };

    static reg clean(reg p)
    {
        if constexpr (pixel_bits != 0xFFFF)
            return _mm256_and_si256(p, set16(pixel_bits));
        else
            return p;
    }

    // A tint moves towards one colour by one factor: from the source pixel for factors up to
    // 128, from the colour for larger ones.
    template <bool from_source> struct tinted {
        uniform_mixer mix;
        reg colour;
        explicit tinted(const f_kernel_args& a)
            : mix(from_source ? a.factor : 256 - a.factor), colour(set16(static_cast<int>(a.colour) & pixel_bits))
        {
        }
        reg operator()(reg p) const { return from_source ? mix(clean(p), colour) : mix(colour, clean(p)); }
    };

    // Runs body with the tint of the call's factor.
    struct tint_choice {
        template <class body_type> static void with(const f_kernel_args& a, body_type body)
        {
            if (a.factor <= 128)
                body(tinted<true>(a));
            else
                body(tinted<false>(a));
        }
    };

    static void blend_keyed(const f_kernel_args& a)
    {
        const key_test is_key(a);
        const f_kernel narrower = surface_kernels_sse2.blend_keyed[family];
        if (a.factor <= 128) {
            const uniform_mixer mix(a.factor);
            each_vector<2>(a, narrower, [=](const auto& r, int x) {
                const reg p = r.source(2 * x), q = r.target(2 * x);
                return select(is_key(p), q, mix(clean(p), clean(q)));
            });
        } else {
            const uniform_mixer mix(256 - a.factor);
            each_vector<2>(a, narrower, [=](const auto& r, int x) {
                const reg p = r.source(2 * x), q = r.target(2 * x);
                return select(is_key(p), q, mix(clean(q), clean(p)));
            });
        }
    }

    template <bool overall> static void blend_alpha_map(const f_kernel_args& a)
    {
        const key_test is_key(a);
        const mixer mix;
        const pixel_transparency<overall> transparency(a.factor);
        // One vector a step: see the top of this file.
        each_vector<2, tails::shared, 1>(a, surface_kernels_sse2.blend_alpha_map[family], [=](const auto& r, int x) {
            const reg p = r.source(2 * x), q = r.target(2 * x);
            const reg entries = r.entries(x);
            if constexpr (pixel_bits == 0xFFFF) {
                // Key pixels take the transparency 256, which gives the target exactly.
                const reg f = transparency(_mm256_or_si256(entries, is_key(p)));
                const reg f_scaled = _mm256_slli_epi16(f, 3);
                return mix(p, q, f, f_scaled, f_scaled);
            } else {
                // The target's top bit, which is no channel, stays as it is under key pixels.
                const reg f = transparency(entries);
                return select(is_key(p), q,
                              mix(mix.clean(p), mix.clean(q), f, _mm256_slli_epi16(f, red_shift - 8), _mm256_slli_epi16(f, 3)));
            }
        });
    }
};

// 32-bit pixels: every byte is mixed as a channel (the fourth carries no meaning), as
// floor((s * (256 - f) + t * f) / 256) from 16-bit products: the low byte of each 16-bit lane
// taken out and multiplied, the high one multiplied where it stands.
struct kernels32 : lanes32 {
    static constexpr int family = family_32;

    // Per 16-bit lane: the source's factor and the target's, each 0..256.
    struct mixer {
        reg low_bytes, high_bytes;
        mixer() : low_bytes(set16(0x00FF)), high_bytes(set16(0xFF00)) {}
        reg operator()(reg p, reg q, reg keep, reg f) const
        {
            const reg low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(p, low_bytes), keep),
                                             _mm256_mullo_epi16(_mm256_and_si256(q, low_bytes), f));
            const reg high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p, 8), keep),
                                              _mm256_mullo_epi16(_mm256_srli_epi16(q, 8), f));
            return _mm256_or_si256(_mm256_srli_epi16(low, 8), _mm256_and_si256(high, high_bytes));
        }
    };

    // (s * (256 - f) + colour * f) >> 8 per byte, colour * f ready in each 16-bit lane.
    struct tinted {
        reg low_bytes, high_bytes, keep, toward_low, toward_high;
        explicit tinted(const f_kernel_args& a) : low_bytes(set16(0x00FF)), high_bytes(set16(0xFF00)), keep(set16(256 - a.factor))
        {
            const std::uint32_t c = a.colour, f = static_cast<std::uint32_t>(a.factor);
            toward_low = set32((c & 0xFF) * f | ((c >> 16) & 0xFF) * f << 16);
            toward_high = set32(((c >> 8) & 0xFF) * f | ((c >> 24) & 0xFF) * f << 16);
        }
        reg operator()(reg p) const
        {
            const reg low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(p, low_bytes), keep), toward_low);
            const reg high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p, 8), keep), toward_high);
            return _mm256_or_si256(_mm256_srli_epi16(low, 8), _mm256_and_si256(high, high_bytes));
        }
    };

    struct tint_choice {
        template <class body_type> static void with(const f_kernel_args& a, body_type body) { body(tinted(a)); }
    };

    // One factor for every pixel: with f and 256 - f both in 1..255, the two products of a
    // channel come from one multiply-add of unsigned factor bytes and signed value bytes, the
    // values taken less 128 so that they fit: k * (s - 128) + f * (t - 128) is the sum wanted less
    // 32768, and its quotient by 256 less 128 packs into a signed byte.
    static void blend_keyed(const f_kernel_args& a)
    {
        const int f = a.factor;
        // At the ends of the range the result is the source (a keyed copy) or the target itself.
        if (f == 0) {
            copying_kernels<lanes32, tint_choice, family>::blit_keyed(a);
            return;
        }
        if (f == 256)
            return;
        const key_test is_key(a);
        const reg factors = set16((256 - f) | f << 8), bias = _mm256_set1_epi8(-128);
        each_vector<4>(a, surface_kernels_sse2.blend_keyed[family], [=](const auto& r, int x) {
            const reg p = r.source(4 * x), q = r.target(4 * x);
            const reg s = _mm256_xor_si256(p, bias), t = _mm256_xor_si256(q, bias);
            const reg low = _mm256_srai_epi16(_mm256_maddubs_epi16(factors, _mm256_unpacklo_epi8(s, t)), 8);
            const reg high = _mm256_srai_epi16(_mm256_maddubs_epi16(factors, _mm256_unpackhi_epi8(s, t)), 8);
            const reg v = _mm256_xor_si256(_mm256_packs_epi16(low, high), bias);
            return select(is_key(p), q, v);
        });
    }

    template <bool overall> static void blend_alpha_map(const f_kernel_args& a)
    {
        const key_test is_key(a);
        const mixer mix;
        const pixel_transparency<overall> transparency(a.factor);
        // Eight entries, one per pixel, in both halves; each then repeated over its pixel's two
        // 16-bit lanes, the first four pixels' from the low half and the last four's from the high.
        const reg spread = _mm256_setr_epi8(0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7, 8, 9, 8, 9, 10, 11, 10, 11,
                                            12, 13, 12, 13, 14, 15, 14, 15);
        const reg full = set16(256);
        each_vector<4>(a, surface_kernels_sse2.blend_alpha_map[family], [=](const auto& r, int x) {
            const reg p = r.source(4 * x), q = r.target(4 * x);
            const reg entries = _mm256_broadcastsi128_si256(r.eight_entries(x));
            const reg f = _mm256_shuffle_epi8(transparency(entries), spread);
            return select(is_key(p), q, mix(p, q, _mm256_sub_epi16(full, f), f));
        });
    }
};

using k555 = kernels16<10, 5>;
using k565 = kernels16<11, 6>;
using k32 = kernels32;
using c555 = copying_kernels<lanes16, k555::tint_choice, family_rgb555>;
using c565 = copying_kernels<lanes16, k565::tint_choice, family_rgb565>;
using c32 = copying_kernels<lanes32, k32::tint_choice, family_32>;

// The alpha-map blends, each chosen once per call: with an overall transparency or without.
template <class kernels> void blend_alpha_map(const f_kernel_args& a)
{
    if (a.factor != 0)
        kernels::template blend_alpha_map<true>(a);
    else
        kernels::template blend_alpha_map<false>(a);
}

// Opaque rows, four vectors a step; a row's last bytes come from one overlapping vector.
void copy(const f_kernel_args& a)
{
    constexpr int n = 32;
    const int w = a.width;
    if (w < n) {
        surface_kernels_sse2.copy(a);
        return;
    }
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* s = a.source + y * a.source_pitch;
        std::uint8_t* d = a.target + y * a.target_pitch;
        int x = 0;
        for (; x <= w - 4 * n; x += 4 * n) {
            const reg v0 = load(s + x), v1 = load(s + x + n), v2 = load(s + x + 2 * n), v3 = load(s + x + 3 * n);
            store(d + x, v0);
            store(d + x + n, v1);
            store(d + x + 2 * n, v2);
            store(d + x + 3 * n, v3);
        }
        for (; x <= w - n; x += n)
            store(d + x, load(s + x));
        if (x < w)
            store(d + w - n, load(s + w - n));
    }
}

} // namespace

const f_surface_kernels surface_kernels_avx2 = {
    "avx2",
    copy,
    {c555::blit_keyed, c565::blit_keyed, nullptr, c32::blit_keyed},
    {c555::fill, c565::fill, nullptr, c32::fill},
    {c555::tint, c565::tint, nullptr, c32::tint},
    {c555::tint_keyed, c565::tint_keyed, nullptr, c32::tint_keyed},
    {k555::blend_keyed, k565::blend_keyed, nullptr, k32::blend_keyed},
    {blend_alpha_map<k555>, blend_alpha_map<k565>, nullptr, blend_alpha_map<k32>},
    {c555::punch, c565::punch, nullptr, c32::punch},
};
