/*
 * Stores one surface's pixels in a zeroed, 64-byte-aligned heap buffer and converts colours
 * between 0xRRGGBB and the pixel format codes. The free helpers read and write 2-, 3- or 4-byte
 * pixels low byte first and move channels in and out of each format. copy_from chains them per
 * pixel when formats differ. clear, blit_keyed and blits between surfaces of unequal pitch pass an
 * f_kernel_args to surface_kernels(), which both constructors call before allocating. Surfaces
 * built without a format take the process-wide primary format, so set_primary_format affects only
 * surfaces created afterwards.
 */
#include "f_surface_platform.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "f_message.h"
#include "f_surface_kernels.h"

namespace {

int primary_format_code = format_bgrx32;

// Every switch below goes through this, so codes 2 and 4 get the same widths and conversions as 1
// and 3; other codes pass unchanged.
int normalised(int format)
{
    if (format == 2)
        return format_rgb555;
    if (format == 4)
        return format_rgb565;
    return format;
}

} // namespace

// Bytes 0x34, 0x12 with a width of 2 give 0x1234; any width other than 2 or 3 reads four bytes.
std::uint32_t surface_read_pixel(const std::uint8_t* p, int bytes)
{
    switch (bytes) {
    case 2: return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
    case 3: return static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    default: {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Mirrors surface_read_pixel: the low byte goes to the lowest address, and any width other than 2
// or 3 writes four bytes.
void surface_write_pixel(std::uint8_t* p, int bytes, std::uint32_t v)
{
    switch (bytes) {
    case 2:
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        break;
    case 3:
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
        p[2] = static_cast<std::uint8_t>(v >> 16);
        break;
    default:
        std::memcpy(p, &v, 4);
        break;
    }
}

int bytes_per_pixel(int format)
{
    switch (normalised(format)) {
    case format_rgb555:
    case format_rgb565: return 2;
    case format_bgr24:
    case format_rgb24: return 3;
    case format_bgrx32:
    case format_rgbx32:
    case format_bgra32:
    case format_rgba32: return 4;
    default: return 0;
    }
}

std::uint32_t map_colour_for_format(int format, std::uint32_t rgb)
{
    // Example for rgb565: 0xFF8040 gives r 255>>3=31 at bit 11, g 128>>2=32 at bit 5 and b
    // 64>>3=8, which is 0xFC08.
    std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    switch (normalised(format)) {
    case format_rgb555: return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case format_rgb565: return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case format_bgr24:
    case format_bgrx32:
    case format_bgra32: return rgb & 0xFFFFFF;
    case format_rgb24:
    case format_rgbx32:
    // Red-first formats swap the outer channels, so 0xFF8040 becomes 0x4080FF and its bytes,
    // stored low first, read red, green, blue.
    case format_rgba32: return (b << 16) | (g << 8) | r;
    default: fatal_error(nullptr, 6, format);
    }
}

std::uint32_t unmap_colour_for_format(int format, std::uint32_t pixel)
{
    std::uint32_t r, g, b;
    switch (normalised(format)) {
    case format_rgb555:
        // Narrow channels are shifted back up, so 0xFC08 in rgb565 returns 0xF88040 and the low
        // bits lost in mapping stay zero.
        r = ((pixel >> 10) & 31) << 3;
        g = ((pixel >> 5) & 31) << 3;
        b = (pixel & 31) << 3;
        break;
    case format_rgb565:
        r = ((pixel >> 11) & 31) << 3;
        g = ((pixel >> 5) & 63) << 2;
        b = (pixel & 31) << 3;
        break;
    case format_rgb24:
    case format_rgbx32:
    case format_rgba32:
        r = pixel & 0xFF;
        g = (pixel >> 8) & 0xFF;
        b = (pixel >> 16) & 0xFF;
        break;
    // Blue-first formats and unrecognised codes alike are read as 0xRRGGBB.
    default:
        r = (pixel >> 16) & 0xFF;
        g = (pixel >> 8) & 0xFF;
        b = pixel & 0xFF;
        break;
    }
    return (r << 16) | (g << 8) | b;
}

f_surface_platform::f_surface_platform(f_display_platform* display, int width, int height)
    : display_(display), width_(width), height_(height), format_(primary_format_code)
{
    surface_kernels(); // the processor check, before any kernel runs
    allocate();
}

f_surface_platform::f_surface_platform(f_display_platform* display, int width, int height, int format)
    : display_(display), width_(width), height_(height), format_(format)
{
    switch (format) {
    case format_rgb565:
    case format_bgr24:
    case format_rgb24:
    case format_bgrx32:
    case format_rgbx32:
    case format_bgra32:
    case format_rgba32: break;
    default: fatal_error(display, 6, format);
    }
    surface_kernels();
    allocate();
}

void f_surface_platform::allocate()
{
    // The 32768 limit keeps width times bytes within int for the pitch; a zero or negative size
    // ends the program.
    if (width_ <= 0 || height_ <= 0 || width_ > 32768 || height_ > 32768)
        fatal_error_main(1);
    // Rows round up to whole 64-byte lines: a 100-pixel rgb24 row is 300 bytes, (300+63)&~63 =
    // 320.
    long long row = (static_cast<long long>(width_) * bytes_per_pixel(format_) + 63) & ~63LL;
    pitch_ = static_cast<int>(row);
    // Since the pitch is a multiple of 64, the total size is too, as aligned_alloc needs.
    pixels_ = static_cast<std::uint8_t*>(std::aligned_alloc(64, static_cast<std::size_t>(row * height_)));
    if (pixels_ == nullptr)
        fatal_error_main(1);
    std::memset(pixels_, 0, static_cast<std::size_t>(row * height_));
}

f_surface_platform::~f_surface_platform()
{
    // The buffer came from aligned_alloc, so free releases it.
    std::free(pixels_);
}

// The buffer never moves, so the address is returned directly and unlock has nothing to release.
std::uint8_t* f_surface_platform::lock(int* pitch)
{
    *pitch = pitch_;
    return pixels_;
}

void f_surface_platform::unlock()
{
}

void f_surface_platform::set_colour_key(std::uint32_t key)
{
    colour_key_ = key;
}

int f_surface_platform::primary_format()
{
    return primary_format_code;
}

void f_surface_platform::set_primary_format(int format)
{
    primary_format_code = format;
}

void f_surface_platform::clear()
{
    int family = kernel_family(format_);
    // A format without a kernel family leaves the surface unchanged.
    if (family < 0)
        return;
    f_kernel_args a;
    a.target = pixels_;
    a.target_pitch = pitch_;
    a.width = width_;
    a.height = height_;
    // The key is cut to the pixel width: 24-bit formats keep its low 24 bits and other narrow ones
    // its low 16.
    a.colour = family == family_32 ? colour_key_ : family == family_24 ? colour_key_ & 0xFFFFFF : colour_key_ & 0xFFFF;
    surface_kernels().fill[family](a);
}

void f_surface_platform::copy_from(f_surface_platform* source)
{
    if (source == nullptr)
        return;
    // Only the area common to both surfaces is copied; the rest of this surface keeps its pixels.
    int w = source->width_ < width_ ? source->width_ : width_;
    int h = source->height_ < height_ ? source->height_ : height_;
    int sb = bytes_per_pixel(source->format_);
    int db = bytes_per_pixel(format_);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = source->pixels_ + static_cast<long long>(y) * source->pitch_;
        std::uint8_t* d = pixels_ + static_cast<long long>(y) * pitch_;
        // Equal formats copy raw rows of w*db bytes; otherwise each pixel passes through 0xRRGGBB,
        // so moving to a narrower format drops low bits.
        if (normalised(source->format_) == normalised(format_)) {
            std::memcpy(d, s, static_cast<std::size_t>(w * db));
            continue;
        }
        for (int x = 0; x < w; ++x) {
            std::uint32_t rgb = unmap_colour_for_format(source->format_, surface_read_pixel(s + x * sb, sb));
            surface_write_pixel(d + x * db, db, map_colour_for_format(format_, rgb));
        }
    }
}

bool f_surface_platform::blit_rectangles_fit(const f_surface_platform* source, int dx, int dy, int sx, int sy, int w,
                                            int h) const
{
    // Formats are compared by byte width only, so for example bgrx32 into rgba32 copies bytes
    // without swapping channels.
    if (source == nullptr || w <= 0 || h <= 0 || bytes_per_pixel(source->format_) != bytes_per_pixel(format_))
        return false;
    // Written as dx <= width_ - w so that a large dx plus w cannot overflow.
    return dx >= 0 && dy >= 0 && dx <= width_ - w && dy <= height_ - h && sx >= 0 && sy >= 0 &&
           sx <= source->width_ - w && sy <= source->height_ - h;
}

void f_surface_platform::blit(f_surface_platform* source, int dx, int dy, int sx, int sy, int w, int h)
{
    if (!blit_rectangles_fit(source, dx, dy, sx, sy, w, h))
        return;
    int bytes = bytes_per_pixel(format_);
    std::size_t row_bytes = static_cast<std::size_t>(w) * bytes;
    const std::uint8_t* s = source->pixels_ + static_cast<std::ptrdiff_t>(sy) * source->pitch_ + sx * bytes;
    std::uint8_t* d = pixels_ + static_cast<std::ptrdiff_t>(dy) * pitch_ + dx * bytes;
    if (source == this && dy > sy) {
        // Overlapping copy within one surface: rows from the bottom so none is read after it is written.
        for (int y = h - 1; y >= 0; --y)
            std::memmove(d + static_cast<std::ptrdiff_t>(y) * pitch_, s + static_cast<std::ptrdiff_t>(y) * pitch_, row_bytes);
        return;
    }
    // When the destination is at or above the source, top-down row order never reads an
    // overwritten row, and memmove handles overlap within a row.
    if (source == this) {
        for (int y = 0; y < h; ++y)
            std::memmove(d + static_cast<std::ptrdiff_t>(y) * pitch_, s + static_cast<std::ptrdiff_t>(y) * pitch_, row_bytes);
        return;
    }
    if (w == width_ && w == source->width_ && pitch_ == source->pitch_) {
        // Whole rows of equal pitch lie end to end: one copy, the rows' padding included.
        std::memcpy(d, s, static_cast<std::size_t>(h - 1) * pitch_ + row_bytes);
        return;
    }
    f_kernel_args a;
    a.source = s;
    a.source_pitch = source->pitch_;
    a.target = d;
    a.target_pitch = pitch_;
    // The copy kernel takes its width in bytes, not pixels.
    a.width = static_cast<int>(row_bytes);
    a.height = h;
    surface_kernels().copy(a);
}

void f_surface_platform::blit_keyed(f_surface_platform* source, int dx, int dy, int sx, int sy, int w, int h)
{
    if (!blit_rectangles_fit(source, dx, dy, sx, sy, w, h))
        return;
    int family = kernel_family(format_);
    int bytes = bytes_per_pixel(format_);
    f_kernel_args a;
    a.source = source->pixels_ + static_cast<std::ptrdiff_t>(sy) * source->pitch_ + sx * bytes;
    a.source_pitch = source->pitch_;
    a.target = pixels_ + static_cast<std::ptrdiff_t>(dy) * pitch_ + dx * bytes;
    a.target_pitch = pitch_;
    a.width = w;
    a.height = h;
    // The source key is cut to 16 bits for 2-byte pixels and to 24 bits otherwise, so the top byte
    // of a 4-byte key never reaches the kernel.
    a.source_key = source->colour_key_ & (bytes == 2 ? 0xFFFFu : 0xFFFFFFu);
    surface_kernels().blit_keyed[family](a);
}
