/*
 * Drives the pixel kernels for blends, tints, cut-outs and fills on locked surfaces. Each
 * two-surface operation calls begin_pair to check the rectangles, lock both surfaces and point the
 * kernel arguments at the rectangles' first pixels. It then clamps its factor, picks a kernel from
 * the surface_kernels table by pixel family, and calls end_pair to unlock. Fills work on this
 * surface alone and lock it once.
 */
#include "f_surface.h"

#include "f_message.h"
#include "f_surface_kernels.h"

namespace {

// Pins value to low..high: clamped(300, 0, 256) gives 256, and clamped(-5, 0, 256) gives 0.
int clamped(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// Bits of a pixel value that count: 16 for the 15- and 16-bit formats, 24 for the others.
std::uint32_t value_mask(int family)
{
    return family <= family_rgb565 ? 0xFFFFu : 0xFFFFFFu;
}

// Written as x <= width - w so no sum can overflow; with width 640 and w 100, x may run 0..540.
bool inside(const f_surface_platform* s, int x, int y, int w, int h)
{
    return x >= 0 && y >= 0 && x <= s->width() - w && y <= s->height() - h;
}

} // namespace

f_surface::~f_surface() = default;

bool f_surface::begin_pair(f_surface* source, int dx, int dy, int sx, int sy, int w, int h, f_kernel_args* args,
                           int* family)
{
    // Returns false before anything is locked, so callers must skip end_pair on this path.
    if (source == nullptr || w <= 0 || h <= 0)
        return false;
    // Rectangles are the caller's to keep inside both surfaces; a miss would write out of bounds.
    F_ASSERT(inside(this, dx, dy, w, h) && inside(source, sx, sy, w, h));
    *family = kernel_family(format());
    F_ASSERT(*family >= 0 && kernel_family(source->format()) == *family);
    int bytes = bytes_per_pixel(format());
    int source_pitch, target_pitch;
    const std::uint8_t* s = source->lock(&source_pitch);
    std::uint8_t* d = lock(&target_pitch);
    // Offsets are computed in ptrdiff_t so that row times pitch cannot overflow int; sy 10, pitch
    // 1280, sx 4 at 2 bytes a pixel give 12808.
    args->source = s + static_cast<std::ptrdiff_t>(sy) * source_pitch + sx * bytes;
    args->source_pitch = source_pitch;
    args->target = d + static_cast<std::ptrdiff_t>(dy) * target_pitch + dx * bytes;
    args->target_pitch = target_pitch;
    args->width = w;
    args->height = h;
    // The key is cut to the bits the kernels compare, so a 16-bit surface's key drops everything
    // above bit 15.
    args->source_key = source->colour_key() & value_mask(*family);
    return true;
}

void f_surface::end_pair(f_surface* source)
{
    unlock();
    if (source != this)
        source->unlock();
}

void f_surface::tint(f_surface* source, int dx, int dy, int sx, int sy, int w, int h, int amount, std::uint32_t colour)
{
    f_kernel_args a;
    int family;
    if (!begin_pair(source, dx, dy, sx, sy, w, h, &a, &family))
        return;
    a.factor = clamped(amount, 0, 256);
    a.colour = colour & value_mask(family);
    // The ends of the range are a copy and a fill, exactly as the arithmetic would give them.
    if (a.factor == 0 && source != this) {
        // The copy kernel counts bytes, not pixels: 40 pixels of 2 bytes become 80.
        a.width *= bytes_per_pixel(format());
        surface_kernels().copy(a);
    } else if (a.factor == 256) {
        surface_kernels().fill[family](a);
    } else {
        surface_kernels().tint[family](a);
    }
    end_pair(source);
}

void f_surface::tint_keyed(f_surface* source, int dx, int dy, int sx, int sy, int w, int h, int amount,
                           std::uint32_t colour)
{
    f_kernel_args a;
    int family;
    if (!begin_pair(source, dx, dy, sx, sy, w, h, &a, &family))
        return;
    a.factor = clamped(amount, 0, 256);
    a.colour = colour & value_mask(family);
    // As in tint, the ends of the range go to cheaper kernels: a keyed copy at 0, and a punch
    // writing the colour at 256.
    if (a.factor == 0 && source != this) {
        surface_kernels().blit_keyed[family](a);
    } else if (a.factor == 256) {
        a.target_key = a.colour; // the colour under every solid source pixel
        surface_kernels().punch[family](a);
    } else {
        surface_kernels().tint_keyed[family](a);
    }
    end_pair(source);
}

void f_surface::blend_keyed(f_surface* source, int dx, int dy, int sx, int sy, int w, int h, int transparency)
{
    f_kernel_args a;
    int family;
    if (!begin_pair(source, dx, dy, sx, sy, w, h, &a, &family))
        return;
    a.factor = clamped(transparency, 0, 256);
    // Opaque is a keyed copy; invisible leaves every pixel as it is.
    if (a.factor == 0 && source != this)
        surface_kernels().blit_keyed[family](a);
    else if (a.factor < 256)
        surface_kernels().blend_keyed[family](a);
    // At 256 no kernel runs, yet both surfaces are still locked and unlocked.
    end_pair(source);
}

void f_surface::blend_alpha_map(f_surface* source, int dx, int dy, int sx, int sy, int w, int h, int transparency,
                                const std::int16_t* alpha_map)
{
    if (alpha_map == nullptr)
        return;
    f_kernel_args a;
    int family;
    if (!begin_pair(source, dx, dy, sx, sy, w, h, &a, &family))
        return;
    a.factor = clamped(transparency, 0, 256);
    // The map holds one entry per source pixel, with the source's width as its pitch: sx 3 and sy
    // 2 on a 100-wide source start at entry 203.
    a.alpha = alpha_map + static_cast<std::ptrdiff_t>(sy) * source->width() + sx;
    a.alpha_pitch = source->width();
    surface_kernels().blend_alpha_map[family](a);
    end_pair(source);
}

void f_surface::punch(f_surface* source, int dx, int dy, int sx, int sy, int w, int h)
{
    if (source == nullptr)
        return;
    // Read first to assert the formats punch supports; begin_pair then overwrites it with the
    // target's family, which it asserts is equal.
    int family = kernel_family(source->format());
    F_ASSERT(family == family_rgb555 || family == family_rgb565 || family == family_32);
    f_kernel_args a;
    if (!begin_pair(source, dx, dy, sx, sy, w, h, &a, &family))
        return;
    // Under each solid source pixel the target gets its own colour key; under key pixels it stays
    // as it is.
    a.target_key = colour_key();
    surface_kernels().punch[family](a);
    end_pair(source);
}

void f_surface::fill(int x, int y, int w, int h, std::uint32_t pixel)
{
    int family = kernel_family(format());
    F_ASSERT(family >= 0);
    // Unlike the paired operations, a fill outside the surface returns quietly instead of
    // asserting.
    if (w <= 0 || h <= 0 || !inside(this, x, y, w, h))
        return;
    int pitch;
    std::uint8_t* d = lock(&pitch);
    f_kernel_args a;
    a.target = d + static_cast<std::ptrdiff_t>(y) * pitch + x * bytes_per_pixel(format());
    a.target_pitch = pitch;
    a.width = w;
    a.height = h;
    // 32-bit fills keep all four bytes; other families keep the low 16 bits, so 0x12345678 fills a
    // 565 surface with 0x5678.
    a.colour = family == family_32 ? pixel : pixel & value_mask(family);
    surface_kernels().fill[family](a);
    unlock();
}

void f_surface::fill_alpha(int x, int y, int w, int h, std::uint32_t pixel, int alpha, std::int16_t* alpha_map)
{
    int family = kernel_family(format());
    F_ASSERT(family >= 0);
    if (w <= 0 || h <= 0 || !inside(this, x, y, w, h))
        return;
    fill(x, y, w, h, pixel);
    if (alpha_map == nullptr)
        return;
    // Clamped once and written into every entry of the rectangle: an alpha of 300 stores 256.
    std::int16_t entry = static_cast<std::int16_t>(clamped(alpha, 0, 256));
    for (int row = y; row < y + h; ++row) {
        // Rows of the map are this surface's width apart.
        std::int16_t* a = alpha_map + static_cast<std::ptrdiff_t>(row) * width() + x;
        for (int i = 0; i < w; ++i)
            a[i] = entry;
    }
}
