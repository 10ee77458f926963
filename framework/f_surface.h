#pragma once

#include "f_surface_platform.h"

struct f_kernel_args;

// Software blends, tints, cut-outs and fills over the platform surface.
// Rectangles are not clipped: callers pass rectangles inside both surfaces (a rectangle outside
// is an assertion). Amounts and transparencies are clamped to 0..256; colours and keys are pixel
// values of the source's format. Keyed operations leave the target alone under source pixels
// equal to the source's colour key (compared on 16 bits, or the low 24 bits of wider pixels).
class f_surface : public f_surface_platform {
public:
    using f_surface_platform::f_surface_platform;
    ~f_surface() override;

    void tint(f_surface* source, int dx, int dy, int sx, int sy, int w, int h, int amount, std::uint32_t colour);
    void tint_keyed(f_surface* source, int dx, int dy, int sx, int sy, int w, int h, int amount, std::uint32_t colour);
    void blend_keyed(f_surface* source, int dx, int dy, int sx, int sy, int w, int h, int transparency);
    void blend_alpha_map(f_surface* source, int dx, int dy, int sx, int sy, int w, int h, int transparency,
                         const std::int16_t* alpha_map);
    void punch(f_surface* source, int dx, int dy, int sx, int sy, int w, int h);
    void fill(int x, int y, int w, int h, std::uint32_t pixel);
    // Fills do nothing unless the rectangle lies wholly inside the surface. The alpha map has one
    // entry per pixel of this surface; the rectangle's entries become alpha clamped to 0..256.
    void fill_alpha(int x, int y, int w, int h, std::uint32_t pixel, int alpha, std::int16_t* alpha_map);

private:
    // Checks and locks both surfaces and describes the two rectangles; false if there is nothing to do.
    bool begin_pair(f_surface* source, int dx, int dy, int sx, int sy, int w, int h, f_kernel_args* args,
                    int* family);
    void end_pair(f_surface* source);
};
