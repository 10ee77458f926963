/*
 * Loads a font face with FreeType from the program's resource file through a custom stream, and
 * turns text into pixels one single-byte character at a time. The library handle is shared by
 * every font, while each font owns its stream record, resource file and face. Calls must go
 * constructor, load, then set_pixel_size, before line_height, measure or draw_text; before load
 * these report result_wrong_state, or assert in draw_text. measure and draw_text advance the same
 * pen, so a measured width matches the drawn run.
 */
#include "f_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <new>

#include "f_message.h"
#include "f_surface.h"

namespace {

// One library handle for every font, made by the first font and kept for the run.
FT_Library library = nullptr;

// Renders the glyph of a character code; false for codes the face has no glyph for (its
// substitute glyph is not drawn) and for glyphs that do not load.
bool load_glyph(FT_Face face, unsigned char code)
{
    // FreeType returns index 0 for a code the face has no glyph for, so such characters are
    // skipped and not drawn as the face's substitute glyph.
    FT_UInt index = FT_Get_Char_Index(face, code);
    return index != 0 && FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0;
}

int result_of(FT_Error error)
{
    // FT_ERROR_BASE drops any module bits, so the same base error maps to one result wherever it
    // was raised.
    switch (FT_ERROR_BASE(error)) {
    case FT_Err_Ok: return result_ok;
    case FT_Err_Cannot_Open_Resource: return result_not_found;
    case FT_Err_Unknown_File_Format:
    case FT_Err_Invalid_File_Format:
    case FT_Err_Unimplemented_Feature: return result_damaged;
    case FT_Err_Out_Of_Memory: return result_out_of_memory;
    default: return result_io_failure;
    }
}

// Coverage 0..255 of a bitmap pixel; grey bitmaps as they are, one-bit ones as 0 or 255.
int coverage(const FT_Bitmap& bitmap, const unsigned char* row, int column)
{
    // One-bit rows pack eight pixels per byte, most significant bit first: column 10 reads byte 1
    // under mask 0x80 >> 2 = 0x20.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
        return (row[column >> 3] & (0x80 >> (column & 7))) != 0 ? 255 : 0;
    return row[column];
}

} // namespace

f_font::f_font(f_display_platform* display) : display_(display)
{
    if (library == nullptr)
        F_ASSERT(FT_Init_FreeType(&library) == 0);
    stream_ = new (std::nothrow) FT_StreamRec();
    F_ASSERT(stream_ != nullptr);
}

f_font::~f_font()
{
    // Closing the face closes the resource file through the stream's close callback.
    if (face_ != nullptr)
        FT_Done_Face(face_);
    delete stream_;
}

unsigned long f_font::read_callback(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                    unsigned long count)
{
    // load stores the font's own resource file in the descriptor, so both callbacks reach it
    // through the stream.
    auto* file = static_cast<f_resource*>(stream->descriptor.pointer);
    // A count of 0 asks for a seek only, which fails (non-zero) beyond the end.
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    if (offset >= stream->size)
        return 0;
    // Views of a package share its file position: every read seeks first.
    if (file->seek(0, static_cast<int>(offset)) != result_ok)
        return 0;
    // Reads stop at the end of the file: with a size of 1000, offset 900 and count 256, only 100
    // bytes are read.
    unsigned long n = std::min(count, stream->size - offset);
    if (file->read(buffer, static_cast<int>(n)) != result_ok)
        return 0;
    return n;
}

void f_font::close_callback(FT_Stream stream)
{
    static_cast<f_resource*>(stream->descriptor.pointer)->close();
}

int f_font::load(const char* name)
{
    if (face_ != nullptr)
        return result_wrong_state;
    int result = file_.open(name, resource_mode_read);
    F_ASSERT(result != result_wrong_state && result != result_unsupported);
    if (result != result_ok)
        return result;
    *stream_ = FT_StreamRec();
    stream_->size = static_cast<unsigned long>(file_.size());
    stream_->pos = 0;
    stream_->descriptor.pointer = &file_;
    stream_->read = read_callback;
    stream_->close = close_callback;
    FT_Open_Args args = {};
    args.flags = FT_OPEN_STREAM;
    args.stream = stream_;
    args.pathname = const_cast<char*>(name);
    FT_Error error = FT_Open_Face(library, &args, 0, &face_);
    // After a failure face_ is null again and the file is closed, so load can be called again.
    if (error != 0) {
        face_ = nullptr;
        file_.close();
    }
    return result_of(error);
}

int f_font::set_pixel_size(int pixels)
{
    if (face_ == nullptr)
        return result_wrong_state;
    // A width of 0 makes FreeType use the height for both, so glyphs are scaled evenly.
    F_ASSERT(FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels)) == 0);
    return result_ok;
}

int f_font::line_height(int* height)
{
    if (face_ == nullptr)
        return result_wrong_state;
    *height = static_cast<int>(face_->size->metrics.height >> 6);
    return result_ok;
}

int f_font::measure(const char* text, int* width)
{
    if (face_ == nullptr)
        return result_wrong_state;
    long total = 0;
    for (const char* c = text; *c != 0; ++c) {
        if (load_glyph(face_, static_cast<unsigned char>(*c)))
            total += face_->glyph->advance.x >> 6;
    }
    *width = static_cast<int>(total);
    return result_ok;
}

// alpha_map needs one entry per surface pixel, with rows exactly surface-width entries apart and
// no padding; y is the top of the text line, not its baseline.
void f_font::draw_text(f_surface* surface, std::int16_t* alpha_map, int x, int y, std::uint32_t colour,
                       const char* text)
{
    F_ASSERT(face_ != nullptr);
    const int format = surface->format();
    const std::uint32_t ink = map_colour_for_format(format, colour);
    const std::uint32_t key = surface->colour_key();
    const int bytes = bytes_per_pixel(format);
    const long long surface_width = surface->width();
    const long long surface_height = surface->height();
    const long long ascender = face_->size->metrics.ascender >> 6;

    int pitch;
    std::uint8_t* pixels = surface->lock(&pitch);
    long long pen = 0;
    for (const char* c = text; *c != 0; ++c) {
        if (!load_glyph(face_, static_cast<unsigned char>(*c)))
            continue;
        const FT_GlyphSlot glyph = face_->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        // With x 10, pen 30 and bitmap_left 2 the bitmap starts at column 42; the ascender moves y
        // from the line's top down to the baseline.
        const long long left = x + pen + glyph->bitmap_left;
        const long long top = y + ascender - glyph->bitmap_top;
        // The pen moves on before any clipping or mode check, so a skipped or clipped glyph still
        // takes its space.
        pen += glyph->advance.x >> 6;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
            continue;

        // The part of the glyph inside the surface, in bitmap coordinates.
        const long long rows = bitmap.rows;
        const long long columns = bitmap.width;
        // Clipping in bitmap coordinates: with left at -3 drawing starts at column 3, and on a
        // 360-wide surface with left 350 a 14-wide glyph stops at column 10.
        const long long first_column = std::max(0LL, -left);
        const long long end_column = std::min(columns, surface_width - left);
        const long long first_row = std::max(0LL, -top);
        const long long end_row = std::min(rows, surface_height - top);
        // A negative pitch means rows are stored bottom-up, so row r is read from stored row rows
        // - 1 - r.
        const long long row_step = bitmap.pitch < 0 ? -static_cast<long long>(bitmap.pitch) : bitmap.pitch;
        for (long long r = first_row; r < end_row; ++r) {
            const unsigned char* source =
                bitmap.buffer + (bitmap.pitch >= 0 ? r : rows - 1 - r) * row_step;
            const long long sy = top + r;
            std::uint8_t* target = pixels + sy * pitch;
            std::int16_t* alpha = alpha_map + sy * surface_width;
            for (long long col = first_column; col < end_column; ++col) {
                const long long sx = left + col;
                const int c = coverage(bitmap, source, static_cast<int>(col));
                // Uncovered pixels get the colour key, so the surface's keying hides them; the
                // alpha map keeps the inverse coverage, 0 for full ink and 255 for none.
                surface_write_pixel(target + sx * bytes, bytes, c > 0 ? ink : key);
                alpha[sx] = static_cast<std::int16_t>(255 - c);
            }
        }
    }
    // The surface stays locked for the whole string and is unlocked once at the end.
    surface->unlock();
}
