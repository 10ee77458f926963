/*
 * Turns Cairo drawings into the game's PNG pictures and supplies small drawing helpers. A canvas
 * owns an ARGB32 image surface and a context on it. Callers draw through cr(), then call one of
 * the three exporters. Each exporter reads the flushed premultiplied pixels row by row and packs
 * them into tightly packed RGB or RGBA bytes for encode_png. Every exported colour goes through
 * away_from_key, so only pixels deliberately set to key_colour can match the key.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

#include "png_writer.h"

bool looks_like_key(std::uint32_t rgb)
{
    unsigned r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // For example, 0xFA05FC counts as the key, but 0xFA08FC does not.
    return r >= 0xF8 && g < 0x08 && b >= 0xF8;
}

std::uint32_t away_from_key(std::uint32_t rgb)
{
    if (!looks_like_key(rgb))
        return rgb;
    // Clears green and sets it to 0x08, the smallest value the test rejects; 0xFF03FF becomes
    // 0xFF08FF.
    return (rgb & 0xFF00FF) | 0x000800;
}

// The members are declared in the order width_, height_, surface_, cr_, so surface_ exists before
// cairo_create uses it.
canvas::canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_))
{
}

canvas::~canvas()
{
    // The context is destroyed before the surface it draws on.
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

const std::uint32_t* canvas::pixels()
{
    // Drawing may still be pending, and the raw data is only current after a flush.
    cairo_surface_flush(surface_);
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface_));
}

namespace {

// Cairo keeps premultiplied 0xAARRGGBB in rows of `stride` bytes.
std::uint32_t straight(std::uint32_t p)
{
    unsigned a = p >> 24;
    if (a == 0)
        return 0;
    // Divides out alpha with rounding, so a=128 and c=64 gives (16320+64)/128 = 128; the min keeps
    // channels that exceed alpha at 255.
    auto un = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

void put_rgb(byte_buffer& out, std::size_t i, std::uint32_t rgb)
{
    out[i] = static_cast<std::uint8_t>(rgb >> 16);
    out[i + 1] = static_cast<std::uint8_t>(rgb >> 8);
    out[i + 2] = static_cast<std::uint8_t>(rgb);
}

} // namespace

bool canvas::opaque_png(byte_buffer& out)
{
    const std::uint32_t* p = pixels();
    // Cairo's stride is in bytes, and dividing by 4 turns it into whole pixels per row, which may
    // be more than width_.
    int stride = cairo_image_surface_get_stride(surface_) / 4;
    byte_buffer rgb(static_cast<std::size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Premultiplied over black is the colour itself.
            std::uint32_t c = p[y * stride + x] & 0xFFFFFF;
            put_rgb(rgb, (static_cast<std::size_t>(y) * width_ + x) * 3, away_from_key(c));
        }
    }
    return encode_png(rgb, width_, height_, 3, out);
}

bool canvas::keyed_png(std::uint32_t matte, byte_buffer& out)
{
    const std::uint32_t* p = pixels();
    int stride = cairo_image_surface_get_stride(surface_) / 4;
    // The top-left pixel defines the key for the game, so a covered corner means the picture
    // cannot be keyed.
    if ((p[0] >> 24) >= 128)
        return false;
    byte_buffer rgb(static_cast<std::size_t>(width_) * height_ * 3);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            std::uint32_t q = p[y * stride + x];
            unsigned a = q >> 24;
            std::uint32_t c = key_colour;
            // Pixels covered less than half become the key; the rest are composited over the
            // matte.
            if (a >= 128) {
                auto over = [&](int shift) {
                    unsigned s = (q >> shift) & 0xFF, m = (matte >> shift) & 0xFF;
                    // Adds the matte weighted by the missing coverage; for example, with a=192,
                    // s=0x60 and m=0xFF, s becomes 96 + (255*63+127)/255 = 96+63 = 159.
                    return std::min(255u, s + (m * (255 - a) + 127) / 255) << shift;
                };
                c = away_from_key(over(16) | over(8) | over(0));
            }
            put_rgb(rgb, (static_cast<std::size_t>(y) * width_ + x) * 3, c);
        }
    }
    return encode_png(rgb, width_, height_, 3, out);
}

bool canvas::rgba_png(byte_buffer& out)
{
    const std::uint32_t* p = pixels();
    int stride = cairo_image_surface_get_stride(surface_) / 4;
    byte_buffer rgba(static_cast<std::size_t>(width_) * height_ * 4);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            std::uint32_t s = straight(p[y * stride + x]);
            std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4;
            // Fully transparent pixels get RGB 0; any other colour is kept off the key.
            put_rgb(rgba, i, s >> 24 ? away_from_key(s & 0xFFFFFF) : 0);
            rgba[i + 3] = static_cast<std::uint8_t>(s >> 24);
        }
    }
    return encode_png(rgba, width_, height_, 4, out);
}

void set_colour(cairo_t* cr, std::uint32_t rgb, double alpha)
{
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          alpha);
}

void rounded_rectangle(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Clamping the radius to half the shorter side keeps the corner arcs from overlapping.
    r = std::min({r, w / 2, h / 2});
    // A new sub-path avoids a line from the previous current point; the arcs then run clockwise
    // from the top-right corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void vertical_gradient(cairo_t* cr, double y0, double y1, std::uint32_t top, std::uint32_t bottom)
{
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    auto stop = [g](double at, std::uint32_t c) {
        cairo_pattern_add_color_stop_rgb(g, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                         (c & 0xFF) / 255.0);
    };
    stop(0, top);
    stop(1, bottom);
    cairo_set_source(cr, g);
    // The context keeps its own reference to the pattern, so dropping this one leaves the source
    // in place.
    cairo_pattern_destroy(g);
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        // Interpolates each of the three low bytes and rounds, so mix(0x000000, 0x0000FF, 0.5)
        // gives lround(127.5) = 0x80; t of 0 gives a and t of 1 gives b.
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}
