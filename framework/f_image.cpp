#include "f_image.h"

#include <new>

#include "f_message.h"
#include "f_resource.h"
#include "f_surface.h"

f_image::f_image(f_display_platform* display)
    : display_(display), format_(f_surface_platform::primary_format())
{
}

f_image::f_image(f_display_platform* display, int format) : display_(display), format_(format)
{
}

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
    release_pixels();
}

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

int f_image::finish_load()
{
    F_ASSERT(temporary_ != nullptr);
    std::uint8_t* alpha = nullptr;
    if (bits_per_pixel_ == 32) {
        alpha = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(width_) * height_];
        if (alpha == nullptr)
            return result_out_of_memory;
    }
    auto* pixels = new (std::nothrow) f_image_pixels{1, alpha, nullptr};
    if (pixels == nullptr) {
        delete[] alpha;
        return result_out_of_memory;
    }
    // A reload replaces this image's pixels; copies keep the old ones.
    release_pixels();
    pixels->surface = new f_surface(display_, width_, height_, format_);
    pixels->surface->copy_from(temporary_);

    int pitch;
    const std::uint8_t* source = temporary_->lock(&pitch);
    if (alpha != nullptr) {
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* row = source + static_cast<std::ptrdiff_t>(y) * pitch;
            std::uint8_t* out = alpha + static_cast<std::size_t>(y) * width_;
            for (int x = 0; x < width_; ++x)
                out[x] = row[4 * x + 3];
        }
    }
    temporary_->unlock();
    pixels_ = pixels;

    // Every pixel equal to the top-left one is transparent in keyed operations.
    f_surface* s = pixels->surface;
    const std::uint8_t* p = s->lock(&pitch);
    std::uint32_t key;
    switch (s->format()) {
    case 1:
    case 2: key = static_cast<std::uint32_t>(p[0] | (p[1] << 8)) & 0x7FFF; break;
    case 3:
    case 4: key = static_cast<std::uint32_t>(p[0] | (p[1] << 8)); break;
    default: key = static_cast<std::uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)); break;
    }
    s->unlock();
    s->set_colour_key(key);
    return result_ok;
}
