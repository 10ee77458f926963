/*
 * Checks the surface operations (blits, tints, blends, punches, fills, clears and converting
 * copies) by running each one on every kernel path the processor offers and comparing the result
 * with the plain path or with worked values. The helpers create surfaces in each format and read
 * or write single pixels through the locked base address and pitch. They also fill surfaces with
 * random pixels, many of them equal to the colour key. for_each_path forces each available path in
 * turn and then restores the previous choice, so the global selection ends as it began.
 * Comparisons mask off bits outside the colour channels: 16 bits for formats up to 4 and 24 bits
 * for the others.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "f_surface.h"
#include "f_surface_kernels.h"

namespace {

// The format codes under test; format 1 has to be created through make_surface's detour.
const int all_formats[] = {1, 3, 5, 6, 7, 8, 9, 10};
// Row lengths on both sides of 8, 16, 32, 48 and 64, plus small odd ones, so each path meets
// lengths that divide evenly and lengths that leave a remainder.
const int widths[] = {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 31, 33, 47, 48, 65, 212};
// An 0xRRGGBB colour; it is always passed through map_colour_for_format before it is used as a key
// in a given format.
constexpr std::uint32_t magenta = 0xFF00FF;

// The other formats are passed to the constructor directly; format 1 comes from the constructor
// without a format argument, which takes the primary format.
std::unique_ptr<f_surface> make_surface(int format, int width, int height)
{
    if (format != 1)
        return std::make_unique<f_surface>(nullptr, width, height, format);
    // 15-bit surfaces exist only as the screen's format.
    int before = f_surface_platform::primary_format();
    // The primary format is global state, so it is set only for this one construction and put back
    // at once.
    f_surface_platform::set_primary_format(1);
    auto s = std::make_unique<f_surface>(nullptr, width, height);
    f_surface_platform::set_primary_format(before);
    return s;
}

// Byte address of pixel (x, y): base + y * pitch + x * bytes per pixel. For example, a pitch of 40
// at 2 bytes per pixel puts (3, 2) at base + 86.
std::uint8_t* pixel_address(f_surface& s, int x, int y)
{
    int pitch;
    std::uint8_t* p = s.lock(&pitch);
    s.unlock();
    return p + static_cast<std::ptrdiff_t>(y) * pitch + x * bytes_per_pixel(s.format());
}

// Only the pixel's own bytes are copied into a zeroed word, so a 2- or 3-byte pixel reads back
// with its upper bytes zero.
std::uint32_t get(f_surface& s, int x, int y)
{
    std::uint32_t v = 0;
    std::memcpy(&v, pixel_address(s, x, y), static_cast<std::size_t>(bytes_per_pixel(s.format())));
    return v;
}

// Writes the first bytes_per_pixel bytes of v's storage; any bytes of v beyond the pixel's size
// are dropped.
void put(f_surface& s, int x, int y, std::uint32_t v)
{
    std::memcpy(pixel_address(s, x, y), &v, static_cast<std::size_t>(bytes_per_pixel(s.format())));
}

// Random pixels, about one in four equal to the key (with a random fourth byte in 32-bit formats).
void scribble(f_surface& s, std::mt19937& random, std::uint32_t key)
{
    int bytes = bytes_per_pixel(s.format());
    // The top bit of a 15-bit pixel belongs to no channel.
    std::uint32_t mask = s.format() == 1 ? 0x7FFF : bytes == 2 ? 0xFFFF : bytes == 3 ? 0xFFFFFF : 0xFFFFFFFF;
    // Each pixel gets its own random draw, so a single seed reproduces the whole picture.
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            std::uint32_t v = random() & mask;
            // One pixel in four becomes the key. In 4-byte formats the fourth byte is random, so
            // every kernel must ignore that byte when it matches the key.
            if (random() % 4 == 0)
                v = bytes == 4 ? (key & 0xFFFFFF) | (random() & 0xFF000000) : key;
            put(s, x, y, v);
        }
    }
}

// Copies row by row, honouring each surface's own pitch; `to` must be at least as wide and as tall
// as `from`.
void copy_pixels(f_surface& to, f_surface& from)
{
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(pixel_address(to, 0, y), pixel_address(from, 0, y),
                    static_cast<std::size_t>(from.width() * bytes_per_pixel(from.format())));
}

// Runs body once per kernel path this processor has, with that path forced.
void for_each_path(const std::function<void(f_surface_path, const char*)>& body)
{
    // Remembered so the caller's path choice survives the loop.
    f_surface_path before = selected_surface_path();
    for (int p = 0; p < path_count; ++p) {
        auto path = static_cast<f_surface_path>(p);
        // Selection fails for paths this processor lacks, and those paths are skipped.
        if (!select_surface_path(path))
            continue;
        // The kernel set's name labels failure messages with the path that produced them.
        body(path, surface_kernels().name);
    }
    select_surface_path(before);
}

// One surface operation under a common signature, so a single loop can drive all of them.
// Arguments that an operation has no use for are ignored by its lambda.
struct operation {
    const char* name;
    // True when source pixels equal to the source key must leave the target untouched.
    bool keyed;
    std::function<void(f_surface& target, f_surface& source, int dx, int dy, int sx, int sy, int w, int h, int factor,
                       const std::int16_t* alpha)>
        run;
};

// Rebuilt on each call; the order here is the order the comparison test runs the operations in.
std::vector<operation> operations()
{
    return {
        {"blit", false,
         [](f_surface& t, f_surface& s, int dx, int dy, int sx, int sy, int w, int h, int, const std::int16_t*) {
             t.blit(&s, dx, dy, sx, sy, w, h);
         }},
        {"blit_keyed", true,
         [](f_surface& t, f_surface& s, int dx, int dy, int sx, int sy, int w, int h, int, const std::int16_t*) {
             t.blit_keyed(&s, dx, dy, sx, sy, w, h);
         }},
        {"tint", false,
         [](f_surface& t, f_surface& s, int dx, int dy, int sx, int sy, int w, int h, int f, const std::int16_t*) {
             // The two tint variants use fixed, different colours so that their channels differ
             // from one another.
             t.tint(&s, dx, dy, sx, sy, w, h, f, 0x5A3C96);
         }},
        {"tint_keyed", true,
         [](f_surface& t, f_surface& s, int dx, int dy, int sx, int sy, int w, int h, int f, const std::int16_t*) {
             t.tint_keyed(&s, dx, dy, sx, sy, w, h, f, 0xC3A5E7);
         }},
        {"blend_keyed", true,
         [](f_surface& t, f_surface& s, int dx, int dy, int sx, int sy, int w, int h, int f, const std::int16_t*) {
             t.blend_keyed(&s, dx, dy, sx, sy, w, h, f);
         }},
        {"blend_alpha_map", true,
         [](f_surface& t, f_surface& s, int dx, int dy, int sx, int sy, int w, int h, int f, const std::int16_t* a) {
             t.blend_alpha_map(&s, dx, dy, sx, sy, w, h, f, a);
         }},
        {"punch", true,
         [](f_surface& t, f_surface& s, int dx, int dy, int sx, int sy, int w, int h, int, const std::int16_t*) {
             // For sources of the 24-bit kernel family this does nothing, so the expected and
             // tested targets both stay equal to the original.
             if (kernel_family(s.format()) != family_24)
                 t.punch(&s, dx, dy, sx, sy, w, h);
         }},
        {"fill", false,
         [](f_surface& t, f_surface&, int dx, int dy, int, int, int w, int h, int f, const std::int16_t*) {
             // Adding the factor makes each factor's fill colour different, so a path that ignored
             // the colour argument would be caught.
             t.fill(dx, dy, w, h, 0x9ABCDEF0u + static_cast<std::uint32_t>(f));
         }},
    };
}

} // namespace

// Every path against the plain form on random pictures: the same pixels inside the rectangle,
// exactly unchanged outside it and under the source's key pixels.
TEST(surface, every_path_matches_the_plain_form)
{
    // A fixed seed keeps the random pictures the same on every run.
    std::mt19937 random(7);
    // Values at and just around both ends and the middle of 0..256, plus 201.
    const int factors[] = {0, 1, 2, 127, 128, 129, 201, 255, 256};
    const int height = 3;
    // Restored at the end because this test switches to the plain path itself.
    f_surface_path initial = selected_surface_path();
    for (int format : all_formats) {
        for (int w : widths) {
            // With sx = 1 and sy = 1 the source rectangle fits with room to spare. The target
            // keeps margins around dx = 3, dy = 2: four columns to the right (3 + w within w + 7)
            // and one row below (2 + 3 within 6).
            auto source = make_surface(format, w + 6, height + 2);
            auto target = make_surface(format, w + 7, height + 3);
            auto original = make_surface(format, w + 7, height + 3);
            auto expected = make_surface(format, w + 7, height + 3);
            // Magenta in this format's encoding, so the scribbled key pixels match the surface's
            // key.
            std::uint32_t key = map_colour_for_format(format, magenta);
            source->set_colour_key(key);
            // A target key distinct from the source key, so punch's written value can be told
            // apart from a copied key pixel.
            target->set_colour_key(map_colour_for_format(format, 0x00FF00));
            // Gives expected the same key, so punch writes the same value on the reference as on
            // each tested target.
            expected->set_colour_key(target->colour_key());
            // Transparencies for every source pixel; wild values under key pixels and, as a
            // damaged map would have them, under some others (they count as 256 on every path).
            std::vector<std::int16_t> alpha(static_cast<std::size_t>(source->width() * source->height()));
            for (const operation& op : operations()) {
                for (int factor : factors) {
                    // Redrawn for every operation and factor, so each combination sees a fresh
                    // picture.
                    scribble(*source, random, key);
                    scribble(*original, random, key);
                    for (int y = 0; y < source->height(); ++y) {
                        for (int x = 0; x < source->width(); ++x) {
                            // Uses the same channel mask as the checks below, so a 4-byte key
                            // pixel with a random fourth byte still counts as keyed.
                            bool keyed = (get(*source, x, y) & (format <= 4 ? 0xFFFFu : 0xFFFFFFu)) == key;
                            // Key pixels always get a wild entry in -999..1000, and about one in
                            // eight other pixels do too; the rest get proper values in 0..256.
                            bool wild = keyed || random() % 8 == 0;
                            alpha[y * source->width() + x] =
                                static_cast<std::int16_t>(wild ? 1000 - static_cast<int>(random() % 2000) : random() % 257);
                        }
                    }
                    // Odd starting addresses on both sides.
                    const int sx = 1, sy = 1, dx = 3, dy = 2;
                    std::uint32_t compared = format <= 4 ? 0xFFFFu : 0xFFFFFFu;
                    // The plain path produces the reference result that every other path must
                    // match.
                    select_surface_path(path_plain);
                    copy_pixels(*expected, *original);
                    op.run(*expected, *source, dx, dy, sx, sy, w, height, factor, alpha.data());
                    // Includes the plain path, which must also reproduce its own result on a fresh
                    // copy.
                    for_each_path([&](f_surface_path, const char* path) {
                        copy_pixels(*target, *original);
                        // Each path starts from the same original picture, so any difference comes
                        // from that path alone.
                        op.run(*target, *source, dx, dy, sx, sy, w, height, factor, alpha.data());
                        for (int y = 0; y < target->height(); ++y) {
                            for (int x = 0; x < target->width(); ++x) {
                                std::uint32_t got = get(*target, x, y);
                                // Whether (x, y) lies inside the destination rectangle.
                                bool in = x >= dx && x < dx + w && y >= dy && y < dy + height;
                                // Maps the target pixel back to its source pixel: x - dx + sx. For
                                // example, target x = 3 reads source x = 1.
                                bool under_key =
                                    in && op.keyed && (get(*source, x - dx + sx, y - dy + sy) & compared) == key;
                                // The failure label is built only when a comparison fails.
                                auto where = [&] {
                                    return std::string(op.name) + " " + path + " format " + std::to_string(format) +
                                           " width " + std::to_string(w) + " factor " + std::to_string(factor) +
                                           " at " + std::to_string(x) + "," + std::to_string(y);
                                };
                                // A failing ASSERT returns from the lambda, which ends the check
                                // of this path only; the remaining paths still run.
                                if (!in || under_key)
                                    ASSERT_EQ(got, get(*original, x, y)) << where();
                                else
                                    ASSERT_EQ(got, get(*expected, x, y)) << where();
                            }
                        }
                    });
                }
            }
        }
    }
    select_surface_path(initial);
}

// The arithmetic of single pixels: the worked cases of the channel formula on every path.
TEST(surface, tint_and_blend_worked_examples)
{
    // want holds only the channel bits; the pixel read back is masked before comparison.
    struct example {
        int format;
        std::uint32_t source, colour;
        int factor;
        std::uint32_t want;
    } examples[] = {
        // factor 2, target one below: the source minus one (blue channel)
        {3, 10, 9, 2, 9},
        {1, 10 << 10, 9 << 10, 2, 9 << 10},
        {7, 0x000A00, 0x000900, 2, 0x000900},
        // factor 128, a target 21 above a source of 10: 20
        {3, 10 << 5, 31 << 5, 128, 20 << 5},
        {1, 10, 31, 128, 20},
        {8, 10, 31, 128, 20},
        {5, 0x0A0000, 0x1F0000, 128, 0x140000},
        // amount 0 keeps the source, 256 gives the colour exactly; the clamps hold beyond them
        {3, 0xF81E, 0x07E0, 0, 0xF81E},
        {3, 0xF81E, 0x07E0, -40, 0xF81E},
        {3, 0x1234, 0xFEDC, 256, 0xFEDC},
        {1, 0x1234, 0x7EDC, 999, 0x7EDC},
        {9, 0x123456, 0xFEDCBA, 256, 0xFEDCBA},
        {6, 0x123456, 0xFEDCBA, 256, 0xFEDCBA},
    };
    for_each_path([&](f_surface_path, const char* path) {
        for (const example& e : examples) {
            // Sizes of one, two and seventeen pixels, so single pixels and longer runs take the
            // same arithmetic.
            for (int w : {1, 2, 17}) {
                auto source = make_surface(e.format, w, 1);
                auto target = make_surface(e.format, w, 1);
                auto backdrop = make_surface(e.format, w, 1);
                for (int x = 0; x < w; ++x) {
                    // The backdrop holds the tint colour, so blending towards it must give the
                    // same numbers as tinting towards it.
                    put(*source, x, 0, e.source);
                    put(*backdrop, x, 0, e.colour);
                }
                // Tints every pixel from the source value towards e.colour by e.factor.
                target->tint(source.get(), 0, 0, 0, 0, w, 1, e.factor, e.colour);
                std::uint32_t mask = e.format <= 4 ? 0xFFFF : 0xFFFFFF;
                for (int x = 0; x < w; ++x)
                    EXPECT_EQ(get(*target, x, 0) & mask, e.want) << path << " tint format " << e.format << " width " << w;
                // The blend moves the same way from the source towards the destination beneath.
                source->set_colour_key(map_colour_for_format(e.format, magenta));
                backdrop->blend_keyed(source.get(), 0, 0, 0, 0, w, 1, e.factor);
                for (int x = 0; x < w; ++x)
                    EXPECT_EQ(get(*backdrop, x, 0) & mask, e.want) << path << " blend format " << e.format;
            }
        }
    });
}

TEST(surface, blends_at_the_ends_of_the_range_copy_or_keep)
{
    std::mt19937 random(11);
    for_each_path([&](f_surface_path, const char* path) {
        for (int format : all_formats) {
            auto source = make_surface(format, 21, 2);
            auto target = make_surface(format, 21, 2);
            auto original = make_surface(format, 21, 2);
            std::uint32_t key = map_colour_for_format(format, magenta);
            std::uint32_t mask = format <= 4 ? 0xFFFF : 0xFFFFFF;
            source->set_colour_key(key);
            scribble(*source, random, key);
            scribble(*original, random, key);
            // Entries past either end of 0..256, as a damaged map has them, count as 256.
            std::vector<std::int16_t> opaque(42, 0), invisible(42, 256), damaged;
            for (int i = 0; i < 42; ++i)
                damaged.push_back(std::initializer_list<std::int16_t>{300, -5, 32767, -32768, 257}.begin()[i % 5]);
            struct {
                int transparency;
                const std::vector<std::int16_t>* map;
            } cases[] = {{0, &opaque}, {256, &invisible}, {0, &damaged}};
            for (auto c : cases) {
                // Only a zero overall transparency together with an all-zero map copies the
                // source; the damaged map counts as 256 and keeps the target.
                bool copies = c.transparency == 0 && c.map == &opaque;
                for (int kind = 0; kind < 2; ++kind) {
                    copy_pixels(*target, *original);
                    if (kind == 0)
                        target->blend_keyed(source.get(), 0, 0, 0, 0, 21, 2, c.transparency);
                    else
                        target->blend_alpha_map(source.get(), 0, 0, 0, 0, 21, 2, c.transparency, c.map->data());
                    for (int y = 0; y < 2; ++y) {
                        for (int x = 0; x < 21; ++x) {
                            std::uint32_t s = get(*source, x, y);
                            // blend_keyed ignores the map, so for it only the overall transparency
                            // decides. For either kind, key pixels never move. For example, case
                            // {0, damaged} copies with kind 0 but keeps the target with kind 1.
                            bool moved = (kind == 0 ? c.transparency == 0 : copies) && (s & mask) != key;
                            std::uint32_t want = moved ? s : get(*original, x, y);
                            EXPECT_EQ(get(*target, x, y) & mask, want & mask)
                                << path << " format " << format << " kind " << kind << " transparency "
                                << c.transparency;
                        }
                    }
                }
            }
        }
    });
}

TEST(surface, keyed_tint_at_the_ends_of_the_range_copies_or_paints)
{
    std::mt19937 random(13);
    for_each_path([&](f_surface_path, const char* path) {
        for (int format : all_formats) {
            auto source = make_surface(format, 19, 2);
            auto target = make_surface(format, 19, 2);
            auto original = make_surface(format, 19, 2);
            std::uint32_t key = map_colour_for_format(format, magenta);
            std::uint32_t mask = format <= 4 ? 0xFFFF : 0xFFFFFF;
            std::uint32_t colour = map_colour_for_format(format, 0x3399CC);
            source->set_colour_key(key);
            scribble(*source, random, key);
            scribble(*original, random, key);
            for (int amount : {0, 256}) {
                copy_pixels(*target, *original);
                target->tint_keyed(source.get(), 0, 0, 0, 0, 19, 2, amount, colour);
                for (int y = 0; y < 2; ++y) {
                    for (int x = 0; x < 19; ++x) {
                        std::uint32_t s = get(*source, x, y);
                        // Key pixels keep the original target, amount 0 copies the source, and
                        // amount 256 paints the colour.
                        std::uint32_t want = (s & mask) == key ? get(*original, x, y) : amount == 0 ? s : colour;
                        EXPECT_EQ(get(*target, x, y) & mask, want & mask) << path << " format " << format << " amount " << amount;
                    }
                }
            }
        }
    });
}

TEST(surface, alpha_map_entries_combine_with_the_overall_transparency)
{
    // 1 - (1 - 1/2)(1 - 1/2) = 3/4: a source channel of 0 moves three quarters towards 32 (24),
    // in every path.
    for_each_path([&](f_surface_path, const char* path) {
        // The source is never written, so every source channel is 0; a fresh surface reads as zero
        // in these tests.
        auto source = make_surface(8, 9, 1);
        auto target = make_surface(8, 9, 1);
        source->set_colour_key(magenta);
        std::vector<std::int16_t> alpha(9, 128);
        for (int x = 0; x < 9; ++x)
            put(*target, x, 0, 0x202020);
        target->blend_alpha_map(source.get(), 0, 0, 0, 0, 9, 1, 128, alpha.data());
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(get(*target, x, 0) & 0xFFFFFF, 0x181818u) << path;
        // 256 - (256 - 128)(256 - 128) / 256 = 192, the 3/4 from the comment above on a 0..256
        // scale.
        EXPECT_EQ(combined_transparency(128, 128), 192);
        // With the second value 0: 256 - 179 * 256 / 256 = 77, so the first value is kept
        // unchanged.
        EXPECT_EQ(combined_transparency(77, 0), 77);
        EXPECT_EQ(combined_transparency(0, 256), 256);
        EXPECT_EQ(combined_transparency(0, 0), 0);
    });
}

TEST(surface, punch_sets_the_target_key_under_solid_source_pixels)
{
    // Four formats; the checks below expect punch to write the target key, so these formats must
    // be ones where punch acts.
    for (int format : {1, 3, 7, 10}) {
        auto source = make_surface(format, 4, 1);
        auto target = make_surface(format, 4, 1);
        std::uint32_t key = map_colour_for_format(format, magenta);
        source->set_colour_key(key);
        target->set_colour_key(map_colour_for_format(format, 0x00FF00));
        // Pixel 1 is the key. Pixels 0 and 3 stay zero, which is not the key, so they count as
        // solid.
        put(*source, 1, 0, key);
        put(*source, 2, 0, map_colour_for_format(format, 0x123456));
        for (int x = 0; x < 4; ++x)
            put(*target, x, 0, map_colour_for_format(format, 0x808080));
        target->punch(source.get(), 0, 0, 0, 0, 4, 1);
        // Pixel 0 is solid zero, so punch writes the target key there.
        EXPECT_EQ(get(*target, 0, 0), target->colour_key()) << format;
        // Under the key pixel the target keeps its grey.
        EXPECT_EQ(get(*target, 1, 0), map_colour_for_format(format, 0x808080)) << format;
        EXPECT_EQ(get(*target, 2, 0), target->colour_key()) << format;
    }
}

TEST(surface, fills_reaching_past_an_edge_write_nothing)
{
    for (int format : all_formats) {
        auto s = make_surface(format, 6, 4);
        std::vector<std::int16_t> alpha(24, 7);
        struct {
            int x, y, w, h;
        } misses[] = {{1, 1, 6, 2}, {1, 1, 2, 4}, {-1, 0, 2, 2}, {0, -1, 2, 2}, {0, 0, 0, 3}, {0, 0, 3, 0}, {2, 2, -1, 1}};
        for (auto m : misses) {
            s->fill(m.x, m.y, m.w, m.h, 0xFFFFFF);
            // The alpha map must stay untouched as well as the pixels.
            s->fill_alpha(m.x, m.y, m.w, m.h, 0xFFFFFF, 100, alpha.data());
        }
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(get(*s, x, y), 0u) << format;
        for (std::int16_t a : alpha)
            EXPECT_EQ(a, 7);
        // The same rectangles one pixel smaller fit exactly and clamp the alpha.
        s->fill_alpha(1, 1, 5, 3, 0x123456, 300, alpha.data());
        EXPECT_EQ(get(*s, 5, 3) & (format <= 4 ? 0xFFFF : 0xFFFFFF), 0x123456u & (format <= 4 ? 0xFFFF : 0xFFFFFF));
        EXPECT_EQ(get(*s, 0, 3), 0u);
        // Index 3 * 6 + 5 = 23, the map entry for the rectangle's last pixel (5, 3).
        EXPECT_EQ(alpha[3 * 6 + 5], 256);
        // Entry (0, 1) lies left of the rectangle, so it keeps its 7.
        EXPECT_EQ(alpha[6 + 0], 7);
        // A negative alpha value is clamped to 0.
        s->fill_alpha(0, 0, 1, 1, 0, -9, alpha.data());
        EXPECT_EQ(alpha[0], 0);
    }
}

TEST(surface, clear_fills_with_the_colour_key)
{
    for_each_path([&](f_surface_path, const char* path) {
        for (int format : all_formats) {
            for (int w : {1, 3, 17, 33}) {
                auto s = make_surface(format, w, 2);
                s->set_colour_key(map_colour_for_format(format, magenta));
                // Clears to the surface's own key, so the key must be set first.
                s->clear();
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < w; ++x)
                        EXPECT_EQ(get(*s, x, y), map_colour_for_format(format, magenta)) << path << " " << format;
            }
        }
    });
}

TEST(surface, blit_ignores_rectangles_outside_either_surface_and_copies_overlaps)
{
    auto a = make_surface(3, 8, 8);
    auto b = make_surface(3, 4, 4);
    // The values start at 1, so any pixel copied into b would read as non-zero.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            put(*a, x, y, static_cast<std::uint32_t>(y * 8 + x + 1));
    // 1 + 4 = 5 exceeds b's width of 4.
    b->blit(a.get(), 1, 1, 0, 0, 4, 4);   // one past the target's edge
    // 5 + 4 = 9 exceeds a's width of 8.
    b->blit(a.get(), 0, 0, 5, 5, 4, 4);   // one past the source's edge
    b->blit(a.get(), 0, 0, -1, 0, 2, 2);
    // A width of 5 is too wide for b, even though a could supply it.
    b->blit_keyed(a.get(), 0, 0, 0, 0, 5, 1);
    b->blit(nullptr, 0, 0, 0, 0, 1, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(get(*b, x, y), 0u);
    // Whole rows between surfaces of one size: the rows land where they belong, the rest stays.
    for (int format : all_formats) {
        auto from = make_surface(format, 5, 3);
        auto to = make_surface(format, 5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                put(*from, x, y, static_cast<std::uint32_t>(y * 5 + x + 1));
        // Source rows 0 and 1 land on target rows 1 and 2; target row 0 must stay zero.
        to->blit(from.get(), 0, 1, 0, 0, 5, 2);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(get(*to, x, y), y == 0 ? 0u : static_cast<std::uint32_t>((y - 1) * 5 + x + 1)) << format;
    }
    // Within one surface, down and to the right: the rows read are the original ones.
    a->blit(a.get(), 1, 1, 0, 0, 7, 7);
    for (int y = 1; y < 8; ++y)
        for (int x = 1; x < 8; ++x)
            EXPECT_EQ(get(*a, x, y), static_cast<std::uint32_t>((y - 1) * 8 + x)) << x << "," << y;
}

TEST(surface, converting_copy_between_every_pair_of_formats)
{
    const std::uint32_t colours[] = {0x000000, 0xFFFFFF, 0x123456, 0xFF00FF, 0x07F8C3, 0x80FF01};
    for (int from : all_formats) {
        for (int to : all_formats) {
            auto source = make_surface(from, 6, 2);
            // The target is one column narrower and one row taller than the source, so only the
            // common area is copied.
            auto target = make_surface(to, 5, 3);
            for (int x = 0; x < 6; ++x)
                put(*source, x, 1, map_colour_for_format(from, colours[x]));
            target->copy_from(source.get());
            for (int x = 0; x < 5; ++x) {
                // What the source could hold of the colour, truncated again to the target's bits.
                std::uint32_t held = unmap_colour_for_format(from, map_colour_for_format(from, colours[x]));
                std::uint32_t mask = to <= 4 ? 0xFFFF : 0xFFFFFF;
                EXPECT_EQ(get(*target, x, 1) & mask, map_colour_for_format(to, held))
                    << from << " to " << to << " colour " << std::hex << colours[x];
                // Row 0 of the source was never written; zero converts to zero.
                EXPECT_EQ(get(*target, x, 0) & mask, 0u);
            }
            // Row 2 lies beyond the source's height and must stay untouched.
            EXPECT_EQ(get(*target, 0, 2), 0u);
        }
    }
}

TEST(surface, every_path_the_processor_has_is_offered)
{
    // The plain path must be offered on every processor.
    EXPECT_NE(surface_kernels_for(path_plain), nullptr);
#if defined(BRINDLEMOOR_SIMD_X86)
    EXPECT_NE(surface_kernels_for(path_sse2), nullptr);
    // Required before __builtin_cpu_supports gives reliable answers.
    __builtin_cpu_init();
    EXPECT_EQ(surface_kernels_for(path_avx2) != nullptr, __builtin_cpu_supports("avx2") != 0);
    // The 512-bit path is expected only when all four extensions are present.
    EXPECT_EQ(surface_kernels_for(path_avx512) != nullptr,
              __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                  __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi2"));
#endif
    // Without a forced choice the widest set runs.
    int widest = path_plain;
    // Takes the highest-numbered available path, which the comment above treats as the widest set.
    for (int p = 0; p < path_count; ++p)
        if (surface_kernels_for(static_cast<f_surface_path>(p)) != nullptr)
            widest = p;
    // Earlier tests restored the selection they found, so this still reflects the default choice.
    EXPECT_EQ(selected_surface_path(), widest);
}
