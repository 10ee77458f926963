// The score card: black text on light paper, a grid of two blocks of nine holes.
#include <cmath>

#include "canvas.h"
#include "families.h"
#include "palette.h"

namespace {

constexpr int card_width = 800, card_height = 310;
// The grid spans x 20 to 780. Its two blocks of four 30-pixel rows start at y 50 and 170.
constexpr int rows_top = 50, row_height = 30, grid_left = 20, grid_right = 780;

// Left edges of the twelve columns and the right edge of the last one.
double column_left(int c)
{
    // column_left(0) is 20 and column_left(1) is 120. From 2 on each step is 50, so column_left(2)
    // is 230 and column_left(11) is 680.
    return c < 2 ? 20 + 100 * c : 130 + 50 * c;
}

void golf_pencil(cairo_t* cr, double x, double y, double length)
{
    // The pencil is drawn along +x in a slightly turned frame. Its body is length - 22 long,
    // followed by a 22-long point ending in a 7-long tip, with a 7-wide end piece at x 0.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -0.06);
    set_colour(cr, palette::outline);
    rounded_rectangle(cr, -1.5, -6.5, length + 3, 13, 3);
    cairo_fill(cr);
    set_colour(cr, palette::gold);
    cairo_rectangle(cr, 0, -5, length - 22, 10);
    cairo_fill(cr);
    set_colour(cr, palette::gold_dark);
    cairo_rectangle(cr, 0, 1.5, length - 22, 3.5);
    cairo_fill(cr);
    set_colour(cr, 0xF2D2A0);
    cairo_move_to(cr, length - 22, -5);
    cairo_line_to(cr, length, 0);
    cairo_line_to(cr, length - 22, 5);
    cairo_close_path(cr);
    cairo_fill(cr);
    set_colour(cr, 0x333333);
    cairo_move_to(cr, length - 7, -1.6);
    cairo_line_to(cr, length, 0);
    cairo_line_to(cr, length - 7, 1.6);
    cairo_close_path(cr);
    cairo_fill(cr);
    set_colour(cr, 0xE88A9A);
    cairo_rectangle(cr, 0, -5, 7, 10);
    cairo_fill(cr);
    cairo_restore(cr);
}

bool make_score_card(byte_buffer& out)
{
    canvas c(card_width, card_height);
    cairo_t* cr = c.cr();

    // Title tab holding "Score sheet" in the box (10, 10, 170, 30), then the card.
    auto tab = [&](double grow) { rounded_rectangle(cr, 6 - grow, 6 - grow, 178 + 2 * grow, 50 + 2 * grow, 12); };
    // Both shapes are drawn 2 larger in the outline colour and then at size 0, which leaves a
    // 2-pixel border. The card, starting at y 36, covers the tab's lower part.
    auto card = [&](double grow) { rounded_rectangle(cr, 4 - grow, 36 - grow, 792 + 2 * grow, 268 + 2 * grow, 16); };
    set_colour(cr, palette::outline);
    tab(2);
    cairo_fill(cr);
    card(2);
    cairo_fill(cr);
    set_colour(cr, 0xE9F5DD);
    tab(0);
    cairo_fill(cr);
    set_colour(cr, palette::paper);
    card(0);
    cairo_fill(cr);

    for (int block = 0; block < 2; ++block) {
        double top = rows_top + block * 4 * row_height;
        // The row of hole numbers, and the totals column in block 1.
        set_colour(cr, 0xDCEFCF);
        cairo_rectangle(cr, column_left(1), top, grid_right - column_left(1), row_height);
        cairo_fill(cr);
        set_colour(cr, 0xFFF0C2);
        // Block 0 gets a rectangle of zero height, so only block 1 shades the totals column, and
        // only below its first row.
        cairo_rectangle(cr, column_left(11), top + (block == 0 ? 0 : row_height), 100,
                        block == 0 ? 0 : 3 * row_height);
        cairo_fill(cr);

        set_colour(cr, 0xB5C9AE);
        cairo_set_line_width(cr, 1);
        for (int r = 1; r < 4; ++r) {
            double y = top + r * row_height + 0.5;
            // The last inner line starts at column 1, so in column 0 the bottom two rows form one
            // cell.
            cairo_move_to(cr, r == 3 ? column_left(1) : grid_left, y);
            cairo_line_to(cr, grid_right, y);
        }
        for (int col = 1; col <= 11; ++col) {
            // Half-pixel offsets put the one-pixel lines on pixel centres. All of a block's lines
            // go out in the one stroke below.
            double x = column_left(col) + 0.5;
            cairo_move_to(cr, x, top);
            cairo_line_to(cr, x, top + 4 * row_height);
        }
        cairo_stroke(cr);
    }
    // The line between the two blocks, and the frame of the grid.
    set_colour(cr, palette::felt);
    cairo_set_line_width(cr, 2);
    cairo_move_to(cr, grid_left, rows_top + 4 * row_height);
    cairo_line_to(cr, grid_right, rows_top + 4 * row_height);
    cairo_stroke(cr);
    rounded_rectangle(cr, grid_left, rows_top, grid_right - grid_left, 8 * row_height, 6);
    cairo_stroke(cr);

    golf_pencil(cr, 560, 22, 190);
    return c.keyed_png(palette::outline, out);
}

} // namespace

bool add_score_art(package_writer& package, const make_context&)
{
    byte_buffer card;
    return add_png(package, "scorebg.png", make_score_card(card), card);
}
