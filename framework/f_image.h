#pragma once

#include <cstdint>

#include "f_object_listable.h"

class f_display_platform;
class f_surface;

// The decoded pixels, shared by an image and its copies; freed with the last of them.
struct f_image_pixels {
    std::int32_t count;
    // One byte per pixel, row-major, 255 opaque; null unless the source had 32 bits per pixel.
    std::uint8_t* alpha;
    f_surface* surface;
};

// A decoded picture: a surface in a chosen pixel format, an optional byte-per-pixel alpha
// map and a colour key taken from the top-left pixel.
class f_image : public f_object_listable {
public:
    // In the pixel format of the display's back surface.
    explicit f_image(f_display_platform* display);
    f_image(f_display_platform* display, int format);
    // Shares the other image's pixels.
    f_image(const f_image& other);
    f_image& operator=(const f_image&) = delete;
    ~f_image() override;

    // Reads only the header (size and bits per pixel).
    virtual int load_info(const char* name);
    virtual int load(const char* name);
    virtual f_surface* surface();
    virtual const std::uint8_t* alpha_map();
    virtual int width();
    virtual int height();

    // Turns the temporary surface (bytes blue, green, red and, for 32-bit sources, alpha)
    // into the shared pixels in the image's format, keyed by its top-left pixel.
    // 0, or 103 when the alpha map cannot be allocated.
    int finish_load();

    int format() const { return format_; }
    int bits_per_pixel() const { return bits_per_pixel_; }
    // How many images share this image's pixels (0 before a successful load).
    int share_count() const { return pixels_ != nullptr ? pixels_->count : 0; }

protected:
    // Row-wise filling, for loaders that decode straight into the image: creates the pixel
    // record of the load (0, or 103 when the alpha map cannot be allocated), stores decoded
    // rows (bytes blue, green, red and, with 4 bytes per pixel, alpha) converted to the
    // image's format, then hands the record to the image keyed by its top-left pixel.
    int begin_pixels();
    void store_row(int y, const std::uint8_t* decoded, int bytes_per_decoded_pixel);
    void commit_pixels();
    // Frees a record whose load failed.
    void discard_pixels();

    f_display_platform* display_;
    f_surface* temporary_ = nullptr;
    f_image_pixels* pixels_ = nullptr;
    // The record a running load fills; null otherwise.
    f_image_pixels* loading_ = nullptr;
    int format_;
    int width_ = 0;
    int height_ = 0;
    int bits_per_pixel_ = 0;

private:
    void release_pixels();
};
