/*
 * Tests the font renderer against FreeType opening the same TrueType file directly, covering
 * metrics, glyph placement, the alpha map written with the pixels, clipping, bad input files and
 * loading from a package. Text is drawn onto canvas objects, each pairing a colour-keyed surface
 * with an int16 alpha map framed by guard entries, so stray writes can be detected.
 * expect_same_window compares a whole canvas with a window of a larger one. That lets clipped or
 * split drawings be checked against one unclipped drawing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "f_font.h"
#include "f_resource_package.h"
#include "f_surface.h"
#include "scratch_dir.h"
#include "tar_writer.h"

namespace fs = std::filesystem;

namespace {

// Every test reads this file, so it must exist on the machine running them.
const char* const font_path = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string write_file(const std::string& name, const std::string& bytes)
{
    fs::path path = scratch_dir() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// Failures to load or size the font are non-fatal expectations, so the caller still gets a font
// object.
std::unique_ptr<f_font> loaded_font(int pixels, const char* name = font_path)
{
    auto font = std::make_unique<f_font>(nullptr);
    EXPECT_EQ(font->load(name), result_ok);
    EXPECT_EQ(font->set_pixel_size(pixels), result_ok);
    return font;
}

// Value of alpha entries nothing has written; a glyph box overwrites it with 255 minus coverage.
constexpr std::int16_t untouched = 1000;
constexpr std::int16_t guard_value = 0x7777;
// Number of guard entries on each side of the alpha map.
constexpr int guard = 64;

// A keyed surface with an alpha map framed by guard entries.
struct canvas {
    // entries holds w*h map entries plus a guard block on each side, and map() starts right after
    // the first block.
    canvas(int w, int h, int format) : surface(nullptr, w, h, format), entries(static_cast<std::size_t>(w * h + 2 * guard))
    {
        surface.set_colour_key(map_colour_for_format(format, 0xFF00FF));
        surface.clear();
        std::fill(entries.begin(), entries.end(), guard_value);
        std::fill(entries.begin() + guard, entries.end() - guard, untouched);
    }

    std::int16_t* map() { return entries.data() + guard; }
    int width() const { return surface.width(); }
    int height() const { return surface.height(); }

    // Assembles the bytes lowest address first, so a 3-byte pixel lands in the low 24 bits.
    std::uint32_t pixel(int x, int y)
    {
        int pitch;
        const std::uint8_t* p = surface.lock(&pitch);
        int bytes = bytes_per_pixel(surface.format());
        p += static_cast<std::ptrdiff_t>(y) * pitch + x * bytes;
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
        surface.unlock();
        return v;
    }

    std::int16_t entry(int x, int y) { return map()[y * width() + x]; }

    // Nothing was written beyond the rows' pixels or around the alpha map.
    void expect_guards_intact()
    {
        for (int i = 0; i < guard; ++i) {
            ASSERT_EQ(entries[i], guard_value) << "before the alpha map";
            ASSERT_EQ(entries[entries.size() - 1 - i], guard_value) << "after the alpha map";
        }
        int pitch;
        const std::uint8_t* p = surface.lock(&pitch);
        // Bytes past width times bytes per pixel in each row are padding and must still be zero.
        int used = width() * bytes_per_pixel(surface.format());
        for (int y = 0; y < height(); ++y)
            for (int b = used; b < pitch; ++b)
                ASSERT_EQ(p[static_cast<std::ptrdiff_t>(y) * pitch + b], 0) << "row padding of row " << y;
        surface.unlock();
    }

    f_surface surface;
    std::vector<std::int16_t> entries;
};

// Two canvases hold the same pixels and alpha entries in the window of b at (ox, oy) of a.
void expect_same_window(canvas& a, int ox, int oy, canvas& b, const std::string& what)
{
    int pitch_a, pitch_b;
    const std::uint8_t* pa = a.surface.lock(&pitch_a);
    const std::uint8_t* pb = b.surface.lock(&pitch_b);
    int bytes = bytes_per_pixel(b.surface.format());
    int wrong_rows = 0;
    // Compares pixel bytes and alpha entries row by row. A row wrong in either counts once, so the
    // failure reports how many rows differ.
    for (int y = 0; y < b.height(); ++y) {
        const std::uint8_t* ra = pa + static_cast<std::ptrdiff_t>(oy + y) * pitch_a + ox * bytes;
        const std::uint8_t* rb = pb + static_cast<std::ptrdiff_t>(y) * pitch_b;
        const std::int16_t* ea = a.map() + (oy + y) * a.width() + ox;
        const std::int16_t* eb = b.map() + y * b.width();
        if (std::memcmp(ra, rb, static_cast<std::size_t>(b.width() * bytes)) != 0 ||
            std::memcmp(ea, eb, sizeof(std::int16_t) * b.width()) != 0)
            ++wrong_rows;
    }
    a.surface.unlock();
    b.surface.unlock();
    EXPECT_EQ(wrong_rows, 0) << what;
}

// The face opened directly by FreeType, as a reference for metrics and glyphs.
struct reference_face {
    explicit reference_face(int pixels)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, font_path, 0, &face);
        // A width of 0 tells FreeType to use the same value as the height.
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    }
    ~reference_face()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    bool render(unsigned char code)
    {
        // Index 0 is the face's missing glyph, so such codes render nothing and advance 0.
        FT_UInt index = FT_Get_Char_Index(face, code);
        return index != 0 && FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0;
    }
    // FreeType advances are 26.6 fixed point; the shift drops the fraction, so 832 becomes 13.
    int advance(unsigned char code) { return render(code) ? static_cast<int>(face->glyph->advance.x >> 6) : 0; }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

} // namespace

TEST(font, operations_need_a_face)
{
    f_font font(nullptr);
    int value = -1;
    // Before a load every operation answers result_wrong_state, and so does a second load on a
    // loaded font.
    EXPECT_EQ(font.set_pixel_size(24), result_wrong_state);
    EXPECT_EQ(font.line_height(&value), result_wrong_state);
    EXPECT_EQ(font.measure("x", &value), result_wrong_state);
    ASSERT_EQ(font.load(font_path), result_ok);
    EXPECT_EQ(font.load(font_path), result_wrong_state);
}

TEST(font, metrics_are_the_faces_in_whole_pixels)
{
    for (int pixels : {14, 24, 52}) {
        auto font = loaded_font(pixels);
        reference_face reference(pixels);
        int height = 0;
        ASSERT_EQ(font->line_height(&height), result_ok);
        // The line height is the face's height truncated to whole pixels.
        EXPECT_EQ(height, reference.face->size->metrics.height >> 6);
        int width = -1;
        ASSERT_EQ(font->measure("", &width), result_ok);
        EXPECT_EQ(width, 0);
        const char* text = "Hole in one! Wj,";
        // The measured width must equal the sum of each character's truncated advance, so no pair
        // adjustment is applied; the empty string measures 0.
        int expected = 0;
        for (const char* c = text; *c; ++c)
            expected += reference.advance(static_cast<unsigned char>(*c));
        ASSERT_EQ(font->measure(text, &width), result_ok);
        EXPECT_EQ(width, expected) << pixels;
        EXPECT_GT(width, pixels * 4);
    }
}

TEST(font, glyphs_land_at_pen_and_baseline_with_coverage_entries)
{
    const int x = 7, y = 5;
    const char* text = "Ag\xE9";
    reference_face reference(24);
    const long ascender = reference.face->size->metrics.ascender >> 6;
    for (int format : {format_rgb565, format_bgr24, format_bgrx32, format_rgbx32}) {
        auto font = loaded_font(24);
        canvas drawn(90, 50, format);
        // y is the top of the line: the baseline sits at y plus the ascender.
        font->draw_text(&drawn.surface, drawn.map(), x, y, 0x2040C0, text);

        canvas expected(90, 50, format);
        std::uint32_t ink = map_colour_for_format(format, 0x2040C0);
        int pen = 0;
        for (const char* c = text; *c; ++c) {
            ASSERT_TRUE(reference.render(static_cast<unsigned char>(*c)));
            FT_GlyphSlot g = reference.face->glyph;
            // The expected canvas is built by hand. Each cell of a glyph bitmap becomes ink where
            // coverage is above zero and the key colour where it is zero, with alpha entry 255
            // minus coverage; cells outside every glyph box stay untouched.
            for (unsigned r = 0; r < g->bitmap.rows; ++r) {
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    int c8 = g->bitmap.buffer[r * g->bitmap.pitch + col];
                    int px = x + pen + g->bitmap_left + static_cast<int>(col);
                    // bitmap_top is measured upward from the baseline, so the row is y + ascender
                    // - bitmap_top + r.
                    int py = y + static_cast<int>(ascender) - g->bitmap_top + static_cast<int>(r);
                    int pitch;
                    std::uint8_t* p = expected.surface.lock(&pitch);
                    int bytes = bytes_per_pixel(format);
                    std::uint32_t v = c8 > 0 ? ink : expected.surface.colour_key();
                    for (int i = 0; i < bytes; ++i)
                        p[py * pitch + px * bytes + i] = static_cast<std::uint8_t>(v >> (8 * i));
                    expected.surface.unlock();
                    expected.map()[py * 90 + px] = static_cast<std::int16_t>(255 - c8);
                }
            }
            // The pen moves by the truncated advance, the same amount measure adds.
            pen += static_cast<int>(g->advance.x >> 6);
        }
        expect_same_window(expected, 0, 0, drawn, "format " + std::to_string(format));
        // Full coverage somewhere: opaque ink with entry 0.
        int opaque = 0;
        for (int i = 0; i < 90 * 50; ++i)
            opaque += drawn.map()[i] == 0;
        // Some entries must be 0, meaning full coverage, so the glyphs really were drawn.
        EXPECT_GT(opaque, 20);
        drawn.expect_guards_intact();
    }
}

TEST(font, pen_moves_by_the_measured_width)
{
    // Drawing head and tail in one call equals drawing the head, then the tail at the head's
    // measured width (later glyphs overwrite earlier ones in both).
    const std::pair<const char*, const char*> cases[] = {
        {"Hole", " in one!"}, {"Wj", ",f"}, {"\xE9t\xE9", "\xFC"}, {"a\x80\x01\x7F", "b"}, {"", "x"}, {"ff", "/"},
    };
    for (int pixels : {14, 52}) {
        auto font = loaded_font(pixels);
        for (auto& [head, tail] : cases) {
            std::string whole = std::string(head) + tail;
            canvas once(400, 80, format_rgb565);
            font->draw_text(&once.surface, once.map(), 3, 2, 0x000000, whole.c_str());
            canvas twice(400, 80, format_rgb565);
            int width = 0;
            ASSERT_EQ(font->measure(head, &width), result_ok);
            font->draw_text(&twice.surface, twice.map(), 3, 2, 0x000000, head);
            // The tail starts where measure says the head ends; any gap between measured and drawn
            // advance would show as differing rows.
            font->draw_text(&twice.surface, twice.map(), 3 + width, 2, 0x000000, tail);
            expect_same_window(once, 0, 0, twice, whole);
        }
    }
}

TEST(font, high_bytes_are_their_own_character_codes)
{
    auto font = loaded_font(24);
    reference_face reference(24);
    std::string all;
    int expected = 0;
    // Every byte from 1 to 255 counts as its own character code, with no multi-byte decoding.
    for (int code = 1; code < 256; ++code) {
        all += static_cast<char>(code);
        expected += reference.advance(static_cast<unsigned char>(code));
    }
    int width = 0;
    ASSERT_EQ(font->measure(all.c_str(), &width), result_ok);
    EXPECT_EQ(width, expected);

    // U+00E9 has a glyph; U+0080 has none in this face and draws nothing.
    ASSERT_EQ(font->measure("\xE9", &width), result_ok);
    EXPECT_EQ(width, reference.advance(0xE9));
    EXPECT_GT(width, 0);
    ASSERT_EQ(font->measure("\x80\x9F", &width), result_ok);
    EXPECT_EQ(width, 0);
    canvas c(40, 40, format_bgrx32);
    font->draw_text(&c.surface, c.map(), 2, 2, 0xFFFFFF, "\x80\x9F");
    canvas blank(40, 40, format_bgrx32);
    // Bytes without a glyph leave both pixels and alpha entries exactly as on a blank canvas.
    expect_same_window(blank, 0, 0, c, "no glyph, nothing drawn");
    font->draw_text(&c.surface, c.map(), 2, 2, 0xFFFFFF, "\xE9");
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            inked += c.pixel(x, y) == 0xFFFFFF;
    EXPECT_GT(inked, 10);
}

TEST(font, clipping_at_every_edge_keeps_the_visible_part_in_place)
{
    // Every placement of a small surface over a large one: the small surface must show
    // exactly its window of the large one, and nothing may land outside it.
    const int w = 23, h = 17, margin = 100;
    auto font = loaded_font(52);
    const char* text = "Wg\xC5j";
    int text_width = 0;
    ASSERT_EQ(font->measure(text, &text_width), result_ok);
    for (int format : {format_rgb565, format_bgr24, format_bgrx32}) {
        canvas large(2 * margin + text_width + w, 2 * margin + h, format);
        font->draw_text(&large.surface, large.map(), margin, margin, 0x10E020, text);
        // Steps of 3 run from text entirely to the left or above up to just past the right or
        // bottom edge. For example, at (-10, 5) the small canvas must equal the large one's window
        // starting at (110, 95).
        for (int y = -60; y <= h + 2; y += 3) {
            for (int x = -text_width - 2; x <= w + 2; x += 3) {
                canvas small(w, h, format);
                font->draw_text(&small.surface, small.map(), x, y, 0x10E020, text);
                small.expect_guards_intact();
                expect_same_window(large, margin - x, margin - y, small,
                                   "format " + std::to_string(format) + " at " + std::to_string(x) + ", " +
                                       std::to_string(y));
                // Stops at the first failing placement instead of repeating failures for thousands
                // of placements.
                if (HasFailure())
                    return;
            }
        }
    }
}

TEST(font, far_away_text_writes_nothing)
{
    auto font = loaded_font(24);
    canvas c(10, 10, format_rgb565);
    canvas blank(10, 10, format_rgb565);
    // Includes coordinates near the limits of int, where adding glyph offsets could wrap; none of
    // these placements may write a pixel or an alpha entry.
    for (auto [x, y] : {std::pair{-100000, 0}, {0, -100000}, {100000, 0}, {0, 100000}, {-2147483000, 5},
                        {2147483000, 5}, {5, 2147483000}, {5, -2147483000}}) {
        font->draw_text(&c.surface, c.map(), x, y, 0x000000, "Wide text WWWW");
        expect_same_window(blank, 0, 0, c, std::to_string(x) + ", " + std::to_string(y));
    }
    c.expect_guards_intact();
}

TEST(font, damaged_and_missing_files_give_result_codes)
{
    std::string real = read_file(font_path);
    ASSERT_GT(real.size(), 10000u);
    std::string scrambled = real;
    // Keeps the first 12 bytes, the TrueType offset table header, and changes up to 388 bytes
    // after it.
    for (std::size_t i = 12; i < 400 && i < scrambled.size(); ++i)
        scrambled[i] = static_cast<char>(scrambled[i] * 7 + 3);
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"text.ttf", "This is a text file, not a font.\n"},
        {"empty.ttf", ""},
        {"first12.ttf", real.substr(0, 12)},
        {"first2000.ttf", real.substr(0, 2000)},
        {"half.ttf", real.substr(0, real.size() / 2)},
        {"scrambled_tables.ttf", scrambled},
    };
    for (auto& c : cases) {
        std::string path = write_file(c.name, c.bytes);
        f_font font(nullptr);
        int result = font.load(path.c_str());
        // Either code is accepted for a damaged file.
        EXPECT_TRUE(result == result_damaged || result == result_io_failure) << c.name << " gave " << result;
        int width;
        EXPECT_EQ(font.measure("x", &width), result_wrong_state) << c.name;
        // The failed load closed its file: the font can still load a good one.
        EXPECT_EQ(font.load(font_path), result_ok) << c.name;
    }
    f_font font(nullptr);
    EXPECT_EQ(font.load((scratch_dir() / "missing.ttf").c_str()), result_not_found);
}

TEST(font, reads_from_a_package_whose_position_others_move)
{
    // The font sits between two other members, so its data does not start at the archive's start;
    // the 1024 zero bytes are the two 512-byte blocks that end a tar archive.
    std::string archive = tar_member("other.bin", std::string(3000, 'o')) +
                          tar_member("SFMincedMeat.ttf", read_file(font_path)) +
                          tar_member("after.bin", std::string(777, 'a')) + std::string(1024, '\0');
    ASSERT_EQ(add_package(write_file("fonts.gpk", archive).c_str()), result_ok);

    // Loaded by member name through the package and compared with the same file loaded from disk.
    auto packaged = loaded_font(24, "SFMincedMeat.ttf");
    auto loose = loaded_font(24);
    const char* text = "Brindlemoor \xE9\xFC";
    int expected = 0, width = 0;
    ASSERT_EQ(loose->measure(text, &expected), result_ok);
    for (int round = 0; round < 3; ++round) {
        // Another view of the same package moves the shared file position.
        f_resource other;
        ASSERT_EQ(other.open("after.bin", resource_mode_read), result_ok);
        char buffer[100];
        ASSERT_EQ(other.read(buffer, sizeof buffer), result_ok);
        ASSERT_EQ(packaged->measure(text, &width), result_ok);
        EXPECT_EQ(width, expected);
        canvas a(200, 40, format_rgb565), b(200, 40, format_rgb565);
        packaged->draw_text(&a.surface, a.map(), 1, 1, 0x000000, text);
        loose->draw_text(&b.surface, b.map(), 1, 1, 0x000000, text);
        expect_same_window(a, 0, 0, b, "packaged and loose");
    }
    f_font missing(nullptr);
    // A name the package lacks gives result_not_found.
    EXPECT_EQ(missing.load("NotInThePackage.ttf"), result_not_found);
}
