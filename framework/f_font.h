#pragma once

#include <cstdint>

#include "f_object_listable.h"
#include "f_resource.h"

class f_display_platform;
class f_surface;
struct FT_StreamRec_;
struct FT_FaceRec_;

// One TrueType face at one pixel size, read from a named resource through a FreeType stream.
// Each byte of a text is one glyph on one baseline; nothing is cached.
class f_font : public f_object_listable {
public:
    explicit f_font(f_display_platform* display);
    ~f_font() override;

    int load(const char* name);
    int set_pixel_size(int pixels);
    int line_height(int* height);
    // The sum of the advances, in whole pixels, of every character whose glyph loads.
    int measure(const char* text, int* width);
    // Draws text with its top at y and its pen starting at x: covered pixels take colour
    // (0xRRGGBB), uncovered ones of each glyph's box the surface's colour key; the alpha
    // map (16-bit entries, the surface's width per row) receives 255 - coverage.
    // Clipped at every edge of the surface. Needs a loaded face.
    void draw_text(f_surface* surface, std::int16_t* alpha_map, int x, int y, std::uint32_t colour, const char* text);

private:
    static unsigned long read_callback(FT_StreamRec_* stream, unsigned long offset, unsigned char* buffer,
                                       unsigned long count);
    static void close_callback(FT_StreamRec_* stream);

    f_display_platform* display_;
    f_resource file_;
    FT_StreamRec_* stream_;
    FT_FaceRec_* face_ = nullptr;
};
