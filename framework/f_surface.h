#pragma once

#include "f_surface_platform.h"

// Software blends, tints, cut-outs and fills over the platform surface.
// Rectangles are not clipped: callers pass rectangles inside both surfaces.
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
    void fill_alpha(int x, int y, int w, int h, std::uint32_t pixel, int alpha, std::int16_t* alpha_map);
};
