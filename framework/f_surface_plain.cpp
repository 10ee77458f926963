// The plain pixel kernels: one pixel at a time, channel by channel. They define the results that
// every faster set is checked against, and they run wherever no faster set exists.
#include <cstring>

#include "f_surface_kernels.h"

namespace {

int mix_channel(int s, int t, int f)
{
    return s + (((t - s) * f) >> 8);
}

// A pixel family: how to read and write one pixel and how to mix two pixels by a factor.
template <int family> struct pixel;

template <int red_shift, int green_bits> struct pixel16 {
    static constexpr int bytes = 2;
    static constexpr std::uint32_t key_mask = 0xFFFF;
    static std::uint32_t read(const std::uint8_t* p)
    {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    static void write(std::uint8_t* p, std::uint32_t v)
    {
        std::uint16_t w = static_cast<std::uint16_t>(v);
        std::memcpy(p, &w, 2);
    }
    static std::uint32_t mix(std::uint32_t s, std::uint32_t t, int f)
    {
        constexpr int green_mask = (1 << green_bits) - 1;
        int r = mix_channel(static_cast<int>(s >> red_shift) & 31, static_cast<int>(t >> red_shift) & 31, f);
        int g = mix_channel(static_cast<int>(s >> 5) & green_mask, static_cast<int>(t >> 5) & green_mask, f);
        int b = mix_channel(static_cast<int>(s) & 31, static_cast<int>(t) & 31, f);
        return static_cast<std::uint32_t>(r << red_shift | g << 5 | b);
    }
};

template <> struct pixel<family_rgb555> : pixel16<10, 5> {};
template <> struct pixel<family_rgb565> : pixel16<11, 6> {};

template <int channels> struct pixel_bytes {
    static constexpr int bytes = channels;
    static constexpr std::uint32_t key_mask = 0xFFFFFF;
    static std::uint32_t read(const std::uint8_t* p)
    {
        std::uint32_t v = 0;
        std::memcpy(&v, p, channels);
        return v;
    }
    static void write(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, channels); }
    // Every byte is mixed as a channel; the fourth byte of a 32-bit pixel carries no meaning.
    static std::uint32_t mix(std::uint32_t s, std::uint32_t t, int f)
    {
        std::uint32_t r = 0;
        for (int i = 0; i < channels; ++i) {
            int c = mix_channel(static_cast<int>(s >> (8 * i)) & 255, static_cast<int>(t >> (8 * i)) & 255, f);
            r |= static_cast<std::uint32_t>(c) << (8 * i);
        }
        return r;
    }
};

template <> struct pixel<family_24> : pixel_bytes<3> {};
template <> struct pixel<family_32> : pixel_bytes<4> {};

// Calls op(source pixel address, target pixel address, x) over the rectangle, row by row.
template <int family, class op_type> void each_pixel(const f_kernel_args& a, op_type op)
{
    constexpr int bytes = pixel<family>::bytes;
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* s = a.source + y * a.source_pitch;
        std::uint8_t* d = a.target + y * a.target_pitch;
        for (int x = 0; x < a.width; ++x)
            op(s + x * bytes, d + x * bytes, x, y);
    }
}

void copy(const f_kernel_args& a)
{
    for (int y = 0; y < a.height; ++y)
        std::memcpy(a.target + y * a.target_pitch, a.source + y * a.source_pitch, static_cast<std::size_t>(a.width));
}

template <int family> void blit_keyed(const f_kernel_args& a)
{
    using p = pixel<family>;
    each_pixel<family>(a, [&](const std::uint8_t* s, std::uint8_t* d, int, int) {
        std::uint32_t v = p::read(s);
        if ((v & p::key_mask) != a.source_key)
            p::write(d, v);
    });
}

template <int family> void fill(const f_kernel_args& a)
{
    using p = pixel<family>;
    for (int y = 0; y < a.height; ++y) {
        std::uint8_t* d = a.target + y * a.target_pitch;
        for (int x = 0; x < a.width; ++x)
            p::write(d + x * p::bytes, a.colour);
    }
}

template <int family> void tint(const f_kernel_args& a)
{
    using p = pixel<family>;
    each_pixel<family>(a, [&](const std::uint8_t* s, std::uint8_t* d, int, int) {
        p::write(d, p::mix(p::read(s), a.colour, a.factor));
    });
}

template <int family> void tint_keyed(const f_kernel_args& a)
{
    using p = pixel<family>;
    each_pixel<family>(a, [&](const std::uint8_t* s, std::uint8_t* d, int, int) {
        std::uint32_t v = p::read(s);
        if ((v & p::key_mask) != a.source_key)
            p::write(d, p::mix(v, a.colour, a.factor));
    });
}

template <int family> void blend_keyed(const f_kernel_args& a)
{
    using p = pixel<family>;
    each_pixel<family>(a, [&](const std::uint8_t* s, std::uint8_t* d, int, int) {
        std::uint32_t v = p::read(s);
        if ((v & p::key_mask) != a.source_key)
            p::write(d, p::mix(v, p::read(d), a.factor));
    });
}

template <int family> void blend_alpha_map(const f_kernel_args& a)
{
    using p = pixel<family>;
    int table[257];
    for (int i = 0; i <= 256; ++i)
        table[i] = combined_transparency(a.factor, i);
    each_pixel<family>(a, [&](const std::uint8_t* s, std::uint8_t* d, int x, int y) {
        std::uint32_t v = p::read(s);
        if ((v & p::key_mask) == a.source_key)
            return;
        // Entries outside 0..256 belong under key pixels only; anywhere else such an entry (from
        // a damaged map) counts as 256, fully transparent, and never indexes outside the table.
        int entry = static_cast<std::uint16_t>(a.alpha[y * a.alpha_pitch + x]);
        entry = entry > 256 ? 256 : entry;
        p::write(d, p::mix(v, p::read(d), table[entry]));
    });
}

template <int family> void punch(const f_kernel_args& a)
{
    using p = pixel<family>;
    each_pixel<family>(a, [&](const std::uint8_t* s, std::uint8_t* d, int, int) {
        if ((p::read(s) & p::key_mask) != a.source_key)
            p::write(d, a.target_key);
    });
}

} // namespace

#define F_FAMILIES(kernel) {kernel<0>, kernel<1>, kernel<2>, kernel<3>}

const f_surface_kernels surface_kernels_plain = {
    "plain",
    copy,
    F_FAMILIES(blit_keyed),
    F_FAMILIES(fill),
    F_FAMILIES(tint),
    F_FAMILIES(tint_keyed),
    F_FAMILIES(blend_keyed),
    F_FAMILIES(blend_alpha_map),
    F_FAMILIES(punch),
};
