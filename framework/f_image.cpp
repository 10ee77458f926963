#include "f_image.h"

#include <new>

#include "f_message.h"
#include "f_resource.h"
#include "f_surface.h"

// The pixel format comes from f_surface_platform::primary_format(); the display pointer is only
// passed on to the surfaces this image creates.
f_image::f_image(f_display_platform* display)
    : display_(display), format_(f_surface_platform::primary_format())
{
}

f_image::f_image(f_display_platform* display, int format) : display_(display), format_(format)
{
}

// The copy shares the other image's pixel record and raises its count, so the record is freed only
// when the last sharer releases it. A load still running on the other image is not copied, because
// loading_ keeps its default of null.
f_image::f_image(const f_image& other)
    : f_object_listable(),
      display_(other.display_),
      pixels_(other.pixels_),
      format_(other.format_),
      width_(other.width_),
      height_(other.height_),
      bits_per_pixel_(other.bits_per_pixel_)
{
    if (pixels_ != nullptr)
        pixels_->count += 1;
}

f_image::~f_image()
{
    // The order matters: a record whose load never committed belongs to no other image and is
    // freed outright, while the committed record may be shared and only loses one count.
    discard_pixels();
    release_pixels();
}

// Drops this image's share. The image that brings the count to zero deletes the alpha map, the
// surface and the record; pixels_ is null afterwards in every case.
void f_image::release_pixels()
{
    if (pixels_ == nullptr)
        return;
    F_ASSERT(pixels_->count > 0);
    pixels_->count -= 1;
    if (pixels_->count == 0) {
        delete[] pixels_->alpha;
        delete pixels_->surface;
        delete pixels_;
    }
    pixels_ = nullptr;
}

// Loaders override this; the base reads nothing, asserts and reports result_out_of_memory.
int f_image::load_info(const char*)
{
    F_ASSERT(false);
    return result_out_of_memory;
}

int f_image::load(const char*)
{
    F_ASSERT(false);
    return result_out_of_memory;
}

// Dereferences pixels_ without a check, so it needs a successful load or a copy of a loaded image.
f_surface* f_image::surface()
{
    return pixels_->surface;
}

const std::uint8_t* f_image::alpha_map()
{
    return pixels_->alpha;
}

int f_image::width()
{
    return width_;
}

int f_image::height()
{
    return height_;
}

// Converts every row of temporary_ with store_row, using the temporary format's byte count as the
// decoded pixel size. With 4 bytes per pixel the fourth byte fills the alpha map. temporary_ stays
// allocated; the caller deletes it.
int f_image::finish_load()
{
    F_ASSERT(temporary_ != nullptr);
    // On failure no record exists yet, so nothing has to be discarded.
    int result = begin_pixels();
    if (result != result_ok)
        return result;
    int pitch;
    const std::uint8_t* rows = temporary_->lock(&pitch);
    int bytes = bytes_per_pixel(temporary_->format());
    for (int y = 0; y < height_; ++y)
        store_row(y, rows + static_cast<std::ptrdiff_t>(y) * pitch, bytes);
    temporary_->unlock();
    commit_pixels();
    return result_ok;
}

// The alpha map is allocated only for 32-bit sources: for 640 by 480 that is 307200 bytes. The
// record starts with a count of 1 for this image and sits in loading_ until commit_pixels.
int f_image::begin_pixels()
{
    // Only one load may be running; a second call would lose the first record.
    F_ASSERT(loading_ == nullptr);
    std::uint8_t* alpha = nullptr;
    if (bits_per_pixel_ == 32) {
        alpha = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(width_) * height_];
        if (alpha == nullptr)
            return result_out_of_memory;
    }
    loading_ = new (std::nothrow) f_image_pixels{1, alpha, nullptr};
    if (loading_ == nullptr) {
        // The alpha map was allocated before the record, so it is freed here.
        delete[] alpha;
        return result_out_of_memory;
    }
    loading_->surface = new f_surface(display_, width_, height_, format_);
    return result_ok;
}

// Reads width_ pixels from decoded, with n bytes per pixel in blue, green, red order, and writes
// them at row y of the loading surface.
void f_image::store_row(int y, const std::uint8_t* decoded, int bytes_per_decoded_pixel)
{
    const int n = bytes_per_decoded_pixel;
    const int w = width_;
    const std::uint8_t* s = decoded;
    int pitch;
    std::uint8_t* d = loading_->surface->lock(&pitch) + static_cast<std::ptrdiff_t>(y) * pitch;
    // Channels are truncated to the format's top bits, as map_colour does.
    switch (format_) {
    // Packs red, green and blue into 16 bits and stores the low byte first. Example: blue 0xFF,
    // green 0x80, red 0x40 gives 0x4000 | 0x0400 | 0x001F = 0x441F, stored as 0x1F and then 0x44.
    case format_rgb565:
    case 4:
        for (int x = 0; x < w; ++x, s += n, d += 2) {
            unsigned v = ((s[2] & 0xF8u) << 8) | ((s[1] & 0xFCu) << 3) | (s[0] >> 3);
            d[0] = static_cast<std::uint8_t>(v);
            d[1] = static_cast<std::uint8_t>(v >> 8);
        }
        break;
    case format_bgr24:
        for (int x = 0; x < w; ++x, s += n, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
        break;
    case format_rgb24:
        for (int x = 0; x < w; ++x, s += n, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
        break;
    // The fourth byte is always written as 0; alpha goes only to the separate map.
    case format_bgrx32:
    case format_bgra32:
        for (int x = 0; x < w; ++x, s += n, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 0;
        }
        break;
    case format_rgbx32:
    case format_rgba32:
        for (int x = 0; x < w; ++x, s += n, d += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = 0;
        }
        break;
    // The other formats take the colour as 0xRRGGBB through map_colour_for_format and store the
    // result low byte first, in that format's byte count.
    default: {
        const int bytes = bytes_per_pixel(format_);
        for (int x = 0; x < w; ++x, s += n, d += bytes) {
            std::uint32_t v = map_colour_for_format(format_, (s[2] << 16) | (s[1] << 8) | s[0]);
            for (int i = 0; i < bytes; ++i)
                d[i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
        break;
    }
    }
    loading_->surface->unlock();
    // The alpha map is filled only when it exists and the decoded rows carry a fourth byte. A
    // 32-bit image fed 3-byte rows keeps zeros from the new[] allocation.
    if (loading_->alpha != nullptr && n == 4) {
        std::uint8_t* a = loading_->alpha + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            a[x] = decoded[4 * x + 3];
    }
}

// Must follow begin_pixels. The old record is released before the new one takes its place, so
// copies that share the old record keep it.
void f_image::commit_pixels()
{
    F_ASSERT(loading_ != nullptr);
    // A reload replaces this image's pixels; copies keep the old ones.
    release_pixels();
    pixels_ = loading_;
    loading_ = nullptr;

    // Every pixel equal to the top-left one is transparent in keyed operations.
    f_surface* s = pixels_->surface;
    int pitch;
    const std::uint8_t* p = s->lock(&pitch);
    std::uint32_t key;
    // Formats 1 and 2 drop the top bit of the 16-bit pixel, formats 3 and 4 keep all 16 bits, and
    // every other format takes three bytes.
    switch (s->format()) {
    case 1:
    case 2: key = static_cast<std::uint32_t>(p[0] | (p[1] << 8)) & 0x7FFF; break;
    case 3:
    case 4: key = static_cast<std::uint32_t>(p[0] | (p[1] << 8)); break;
    default: key = static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)); break;
    }
    s->unlock();
    s->set_colour_key(key);
}

// A record that never reached commit_pixels has no other sharers, so no count is checked before it
// is freed.
void f_image::discard_pixels()
{
    if (loading_ == nullptr)
        return;
    delete[] loading_->alpha;
    delete loading_->surface;
    delete loading_;
    loading_ = nullptr;
}
