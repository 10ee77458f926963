#pragma once

// Pixel kernels written once over a vector type V (f_surface_sse2.cpp includes this with its own V
// and its own compiler flags; the wider sets are written out in sources of their own). Everything
// here sits in an anonymous namespace so that each instruction set's copy stays in its own source.
//
// The arithmetic is the plain form's, done exactly: a channel becomes
// (s * (256 - f) + t * f) >> 8, which equals s + floor((t - s) * f / 256) and never leaves
// unsigned 16 bits for 8-bit channels. Rows are handled in whole vectors; a row whose width is
// not a multiple of the vector first computes its last vector (overlapping the one before) from
// the untouched pixels and stores it after the others, so no pixel is computed from an output.
// Rows narrower than one vector go to the narrower set.

#include <cstdint>

#include "f_surface_kernels.h"

namespace {

// One row's start in each picture; the source and the alpha map are null when unused.
struct row_pointers {
    const std::uint8_t* s;
    std::uint8_t* d;
    const std::int16_t* alpha;
};

template <class V, class op_type>
void each_vector(const f_kernel_args& a, int bytes, f_kernel narrower, op_type op)
{
    using reg = typename V::reg;
    const int n = V::bytes / bytes;
    if (a.width < n) {
        narrower(a);
        return;
    }
    const int whole = a.width - a.width % n;
    const int last = a.width - n;
    for (int y = 0; y < a.height; ++y) {
        row_pointers r{a.source != nullptr ? a.source + y * a.source_pitch : nullptr, a.target + y * a.target_pitch,
                       a.alpha != nullptr ? a.alpha + y * a.alpha_pitch : nullptr};
        reg tail{};
        if (whole != a.width)
            tail = op(r, last);
        for (int x = 0; x < whole; x += n)
            V::store(r.d + x * bytes, op(r, x));
        if (whole != a.width)
            V::store(r.d + last * bytes, tail);
    }
}

// Keyed copy: a vector without key pixels is stored as it is, one of key pixels only is left
// alone, and only a mixed one reads the target. Each lane's result depends on the source alone
// (or is the target's own value), so the overlapping last vector may be done after the others.
template <class V, int bytes, class key_op> void copy_keyed(const f_kernel_args& a, f_kernel narrower, key_op is_key)
{
    constexpr int n = V::bytes / bytes;
    if (a.width < n) {
        narrower(a);
        return;
    }
    auto one = [&](const std::uint8_t* s, std::uint8_t* d) {
        auto p = V::load(s);
        auto m = is_key(p);
        int bits = V::movemask8(m);
        if (bits == 0)
            V::store(d, p);
        else if (bits != V::all_lanes)
            V::store(d, V::select(m, V::load(d), p));
    };
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* s = a.source + y * a.source_pitch;
        std::uint8_t* d = a.target + y * a.target_pitch;
        int x = 0;
        for (; x <= a.width - n; x += n)
            one(s + x * bytes, d + x * bytes);
        if (x < a.width)
            one(s + (a.width - n) * bytes, d + (a.width - n) * bytes);
    }
}

// Opaque rows, four vectors a step; a row's last bytes come from one overlapping vector.
template <class V> void copy_rows(const f_kernel_args& a)
{
    constexpr int n = V::bytes;
    const int w = a.width;
    if (w < n) {
        V::narrower().copy(a);
        return;
    }
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* s = a.source + y * a.source_pitch;
        std::uint8_t* d = a.target + y * a.target_pitch;
        int x = 0;
        for (; x <= w - 4 * n; x += 4 * n) {
            auto v0 = V::load(s + x), v1 = V::load(s + x + n), v2 = V::load(s + x + 2 * n), v3 = V::load(s + x + 3 * n);
            V::store(d + x, v0);
            V::store(d + x + n, v1);
            V::store(d + x + 2 * n, v2);
            V::store(d + x + 3 * n, v3);
        }
        for (; x <= w - n; x += n)
            V::store(d + x, V::load(s + x));
        if (x < w)
            V::store(d + w - n, V::load(s + w - n));
    }
}

// The combined transparency of blend_alpha_map for alpha entries in 16-bit lanes:
// 256 - floor((256 - f) * (256 - a) / 256), where an entry outside 0..256 (negative ones read as
// large unsigned values) counts as 256.
template <class V> struct combined_factors {
    using reg = typename V::reg;
    bool opaque_overall;
    reg scaled_keep;

    explicit combined_factors(int f) : opaque_overall(f == 0), scaled_keep(V::set16((256 - f) << 8)) {}

    reg operator()(reg entries) const
    {
        reg a = V::min_u16(entries, V::set16(256));
        if (opaque_overall)
            return a;
        reg full = V::set16(256);
        // (256 - f) << 8 fits in 16 unsigned bits when f > 0; the high half of the product is the quotient.
        return V::sub16(full, V::mulhi_u16(scaled_keep, V::sub16(full, a)));
    }
};

// 15- and 16-bit pixels, split into red, green and blue lanes of 16 bits.
template <class V, int red_shift, int green_bits> struct kernels16 {
    using reg = typename V::reg;
    static constexpr int green_mask = (1 << green_bits) - 1;

    struct channels {
        reg r, g, b;
    };

    static channels split(reg p)
    {
        reg r = V::template srli16<red_shift>(p);
        if constexpr (red_shift == 10)
            r = V::and_(r, V::set16(31)); // the top bit of a 15-bit pixel is no channel
        return {r, V::and_(V::template srli16<5>(p), V::set16(green_mask)), V::and_(p, V::set16(31))};
    }

    static reg join(const channels& c)
    {
        return V::or_(V::or_(V::template slli16<red_shift>(c.r), V::template slli16<5>(c.g)), c.b);
    }

    // s + floor((t - s) * f / 256) per lane; (t - s) * f fits in 16 signed bits for 6-bit channels.
    static reg mix(reg s, reg t, reg f) { return V::add16(s, V::template srai16<8>(V::mullo16(V::sub16(t, s), f))); }

    static reg mix_pixels(reg s, reg t, reg f)
    {
        channels cs = split(s), ct = split(t);
        return join({mix(cs.r, ct.r, f), mix(cs.g, ct.g, f), mix(cs.b, ct.b, f)});
    }

    // Key pixels compare on all 16 bits.
    struct key_test {
        reg key;
        explicit key_test(const f_kernel_args& a) : key(V::set16(static_cast<int>(a.source_key))) {}
        reg operator()(reg p) const { return V::cmpeq16(p, key); }
    };

    static void blit_keyed(const f_kernel_args& a)
    {
        reg key = V::set16(static_cast<int>(a.source_key));
        copy_keyed<V, 2>(a, V::narrower().blit_keyed[family()], [=](reg p) { return V::cmpeq16(p, key); });
    }

    static void fill(const f_kernel_args& a)
    {
        reg v = V::set16(static_cast<int>(a.colour));
        each_vector<V>(a, 2, V::narrower().fill[family()],
                       [&](const row_pointers&, int) { return v; });
    }

    // Towards a constant: floor((s * k + t * f) / 256) per channel with k = 256 - f and t * f
    // ready. Red and green are multiplied where they stand, shifted to the top of the lane, by
    // k << 8 with the high half of the product kept: that is s * k scaled by a power of two, no
    // shift needed to take the channel out and little to put it back. k << 8 fits 16 bits only
    // for f >= 1, so f = 0 (a plain copy of the source) takes the lane-split form.
    static constexpr int red_scale = red_shift - 8;      // s * k comes out times 2^red_scale
    static constexpr int green_up = 16 - 5 - green_bits; // shift that puts green at the top
    static constexpr int green_scale = green_up - 3;
    struct tint_constants {
        bool split;
        reg keep, keep_high, r, g, b;
    };

    static tint_constants tint_setup(const f_kernel_args& a)
    {
        int c = static_cast<int>(a.colour), f = a.factor, k = 256 - f;
        int tr = ((c >> red_shift) & 31) * f, tg = ((c >> 5) & green_mask) * f, tb = (c & 31) * f;
        if (f == 0)
            return {true, V::set16(k), V::zero(), V::set16(tr), V::set16(tg), V::set16(tb)};
        return {false, V::set16(k), V::set16(k << 8), V::set16(tr << red_scale), V::set16(tg << green_scale),
                V::set16(tb)};
    }

    static reg tint_pixels(reg p, const tint_constants& k)
    {
        if (k.split) {
            channels c = split(p);
            auto towards = [&](reg s, reg t) { return V::template srli16<8>(V::add16(V::mullo16(s, k.keep), t)); };
            return join({towards(c.r, k.r), towards(c.g, k.g), towards(c.b, k.b)});
        }
        constexpr int red_field = 31 << red_shift, green_top = green_mask << (16 - green_bits);
        reg r = V::and_(V::add16(V::mulhi_u16(V::and_(p, V::set16(red_field)), k.keep_high), k.r), V::set16(red_field));
        reg g = V::mulhi_u16(V::and_(V::template slli16<green_up>(p), V::set16(green_top)), k.keep_high);
        g = V::template srli16<green_up>(V::and_(V::add16(g, k.g), V::set16(green_top)));
        reg b = V::template srli16<8>(V::add16(V::mullo16(V::and_(p, V::set16(31)), k.keep), k.b));
        return V::or_(V::or_(r, g), b);
    }

    static void tint(const f_kernel_args& a)
    {
        tint_constants k = tint_setup(a);
        each_vector<V>(a, 2, V::narrower().tint[family()],
                       [&](const row_pointers& r, int x) {
                           return tint_pixels(V::load(r.s + 2 * x), k);
                       });
    }

    static void tint_keyed(const f_kernel_args& a)
    {
        tint_constants k = tint_setup(a);
        key_test is_key(a);
        each_vector<V>(a, 2, V::narrower().tint_keyed[family()],
                       [&](const row_pointers& r, int x) {
                           reg p = V::load(r.s + 2 * x);
                           return V::select(is_key(p), V::load(r.d + 2 * x), tint_pixels(p, k));
                       });
    }

    static void blend_keyed(const f_kernel_args& a)
    {
        reg f = V::set16(a.factor);
        key_test is_key(a);
        each_vector<V>(a, 2, V::narrower().blend_keyed[family()],
                       [&](const row_pointers& r, int x) {
                           reg p = V::load(r.s + 2 * x), q = V::load(r.d + 2 * x);
                           return V::select(is_key(p), q, mix_pixels(p, q, f));
                       });
    }

    static void blend_alpha_map(const f_kernel_args& a)
    {
        combined_factors<V> factors(a.factor);
        key_test is_key(a);
        each_vector<V>(a, 2, V::narrower().blend_alpha_map[family()],
                       [&](const row_pointers& r, int x) {
                           reg p = V::load(r.s + 2 * x), q = V::load(r.d + 2 * x);
                           return V::select(is_key(p), q, mix_pixels(p, q, factors(V::load(r.alpha + x))));
                       });
    }

    static void punch(const f_kernel_args& a)
    {
        reg hole = V::set16(static_cast<int>(a.target_key));
        key_test is_key(a);
        each_vector<V>(a, 2, V::narrower().punch[family()],
                       [&](const row_pointers& r, int x) {
                           return V::select(is_key(V::load(r.s + 2 * x)), V::load(r.d + 2 * x), hole);
                       });
    }

    static constexpr int family() { return red_shift == 10 ? family_rgb555 : family_rgb565; }
};

// 24- and 32-bit pixels: bytes widened to 16-bit lanes, mixed, and packed again. Every byte is
// mixed as a channel; the fourth carries no meaning.
template <class V> struct kernels32 {
    using reg = typename V::reg;

    // Key pixels compare on their low 24 bits.
    struct key_test {
        reg key, rgb;
        explicit key_test(const f_kernel_args& a) : key(V::set32(a.source_key)), rgb(V::set32(0xFFFFFF)) {}
        reg operator()(reg p) const { return V::cmpeq32(V::and_(p, rgb), key); }
    };

    static void blit_keyed(const f_kernel_args& a)
    {
        reg key = V::set32(a.source_key), rgb = V::set32(0xFFFFFF);
        copy_keyed<V, 4>(a, V::narrower().blit_keyed[family_32],
                         [=](reg p) { return V::cmpeq32(V::and_(p, rgb), key); });
    }

    static void fill(const f_kernel_args& a)
    {
        reg v = V::set32(a.colour);
        each_vector<V>(a, 4, V::narrower().fill[family_32],
                       [&](const row_pointers&, int) { return v; });
    }

    // (s * keep + t * f) >> 8 on the widened halves.
    static reg mix(reg s, reg t, reg keep_low, reg f_low, reg keep_high, reg f_high)
    {
        reg zero = V::zero();
        reg low = V::add16(V::mullo16(V::unpacklo8(s, zero), keep_low), V::mullo16(V::unpacklo8(t, zero), f_low));
        reg high = V::add16(V::mullo16(V::unpackhi8(s, zero), keep_high), V::mullo16(V::unpackhi8(t, zero), f_high));
        return V::packus16(V::template srli16<8>(low), V::template srli16<8>(high));
    }

    struct tint_constants {
        reg keep, toward;
    };

    static tint_constants tint_setup(const f_kernel_args& a)
    {
        std::uint64_t c = a.colour, f = static_cast<std::uint64_t>(a.factor);
        std::uint64_t lanes = ((c & 0xFF) * f) | (((c >> 8) & 0xFF) * f) << 16 | (((c >> 16) & 0xFF) * f) << 32;
        return {V::set16(256 - a.factor), V::set64(lanes)};
    }

    static reg tint_pixels(reg p, const tint_constants& k)
    {
        reg zero = V::zero();
        reg low = V::add16(V::mullo16(V::unpacklo8(p, zero), k.keep), k.toward);
        reg high = V::add16(V::mullo16(V::unpackhi8(p, zero), k.keep), k.toward);
        return V::packus16(V::template srli16<8>(low), V::template srli16<8>(high));
    }

    static void tint(const f_kernel_args& a)
    {
        tint_constants k = tint_setup(a);
        each_vector<V>(a, 4, V::narrower().tint[family_32],
                       [&](const row_pointers& r, int x) {
                           return tint_pixels(V::load(r.s + 4 * x), k);
                       });
    }

    static void tint_keyed(const f_kernel_args& a)
    {
        tint_constants k = tint_setup(a);
        key_test is_key(a);
        each_vector<V>(a, 4, V::narrower().tint_keyed[family_32],
                       [&](const row_pointers& r, int x) {
                           reg p = V::load(r.s + 4 * x);
                           return V::select(is_key(p), V::load(r.d + 4 * x), tint_pixels(p, k));
                       });
    }

    static void blend_keyed(const f_kernel_args& a)
    {
        reg f = V::set16(a.factor), keep = V::set16(256 - a.factor);
        key_test is_key(a);
        each_vector<V>(a, 4, V::narrower().blend_keyed[family_32],
                       [&](const row_pointers& r, int x) {
                           reg p = V::load(r.s + 4 * x), q = V::load(r.d + 4 * x);
                           return V::select(is_key(p), q, mix(p, q, keep, f, keep, f));
                       });
    }

    static void blend_alpha_map(const f_kernel_args& a)
    {
        combined_factors<V> factors(a.factor);
        reg full = V::set16(256);
        key_test is_key(a);
        each_vector<V>(a, 4, V::narrower().blend_alpha_map[family_32],
                       [&](const row_pointers& r, int x) {
                           reg p = V::load(r.s + 4 * x), q = V::load(r.d + 4 * x);
                           // One factor per pixel, repeated over its four byte lanes.
                           reg pairs = factors(V::load_entry_pairs(r.alpha + x));
                           reg f_low = V::unpacklo32(pairs, pairs), f_high = V::unpackhi32(pairs, pairs);
                           reg m = mix(p, q, V::sub16(full, f_low), f_low, V::sub16(full, f_high), f_high);
                           return V::select(is_key(p), q, m);
                       });
    }

    static void punch(const f_kernel_args& a)
    {
        reg hole = V::set32(a.target_key);
        key_test is_key(a);
        each_vector<V>(a, 4, V::narrower().punch[family_32],
                       [&](const row_pointers& r, int x) {
                           return V::select(is_key(V::load(r.s + 4 * x)), V::load(r.d + 4 * x), hole);
                       });
    }
};

// The table of one instruction set; 24-bit pixels stay with the plain kernels (null here).
template <class V> constexpr f_surface_kernels make_kernels(const char* name)
{
    using k555 = kernels16<V, 10, 5>;
    using k565 = kernels16<V, 11, 6>;
    using k32 = kernels32<V>;
    return {
        name,
        copy_rows<V>,
        {k555::blit_keyed, k565::blit_keyed, nullptr, k32::blit_keyed},
        {k555::fill, k565::fill, nullptr, k32::fill},
        {k555::tint, k565::tint, nullptr, k32::tint},
        {k555::tint_keyed, k565::tint_keyed, nullptr, k32::tint_keyed},
        {k555::blend_keyed, k565::blend_keyed, nullptr, k32::blend_keyed},
        {k555::blend_alpha_map, k565::blend_alpha_map, nullptr, k32::blend_alpha_map},
        {k555::punch, k565::punch, nullptr, k32::punch},
    };
}

} // namespace
