/*
 * Builds the score sheet that slides in over the in-game screen after each hole of a full or half
 * round, and slides it out again. The sheet window and its image are kept in static members.
 * build_score_sheet lays out labels for two blocks of nine holes, and writes the par and score
 * totals into game_course. slide_score_sheet_out sets closing_, which g_play checks before moving
 * on. delete_score_sheet frees both and clears the flag.
 */
#include "g_score_sheet.h"

#include <cstdio>

#include "f_font.h"
#include "f_image.h"
#include "f_message.h"
#include "f_window_image.h"
#include "f_window_text.h"
#include "g_commands.h"
#include "g_course.h"
#include "g_game.h"
#include "g_play.h"
#include "g_texts.h"
#include "g_trace.h"
#include "g_widgets.h"

f_window_image* g_score_sheet::sheet_ = nullptr;
f_image* g_score_sheet::image_ = nullptr;
bool g_score_sheet::closing_ = false;

namespace {

constexpr int slide_ms = 200;
constexpr int blocks = 2;
constexpr int rows = 4;
constexpr int columns = 12;
enum row_kind : int { row_hole, row_par, row_strokes, row_score };
constexpr int player_column = 0;
constexpr int names_column = 1;
constexpr int first_hole_column = 2;
constexpr int last_hole_column = 10;
constexpr int total_column = 11;
constexpr int title_box_width = 170;
constexpr int title_box_height = 30;
constexpr int title_inset = 10;
constexpr std::uint32_t black = 0;

// Centres the text in the cell box from its measured width and the font's line height.
void place_label(f_window_image* sheet, int box_x, int box_y, int box_width, int box_height, const char* text)
{
    int tw = 0;
    font_small->measure(text, &tw);
    int lh = line_height(font_small);
    g_widgets::label(sheet, box_x + (box_width - tw) / 2, box_y + (box_height - lh) / 2, tw, lh, mode_alpha_mapped,
                     0, font_small, black, text);
}

// Block 0 holds holes 1 to 9 and block 1 holds holes 10 to 18. A first-nine round leaves out block
// 1, and a last-nine round leaves out block 0.
bool block_played(int block)
{
    if (block == 0)
        return game_course.play_mode != g_course::mode_last_nine;
    return game_course.play_mode != g_course::mode_first_nine;
}

} // namespace

// Column 0 is at x 20 and column 1 at x 120. Hole columns start at 130 + 50 * column, so column 2
// is at 230 and column 11 at 680. Block 1, row 2 has y = 50 + 30 * 6 = 230. The player cell is 60
// high, so it covers the strokes and score rows.
void g_score_sheet::cell_box(int block, int row, int column, int* x, int* y, int* width, int* height)
{
    *x = column < first_hole_column ? 20 + 100 * column : 130 + 50 * column;
    *y = 50 + 30 * (row + rows * block);
    *width = column == player_column || column == total_column ? 100 : column == names_column ? 110 : 50;
    *height = column == player_column ? 60 : 30;
}

void g_score_sheet::build_score_sheet()
{
    F_ASSERT(sheet_ == nullptr && image_ == nullptr);
    image_ = load_image("scorebg.png");
    int sw = image_->width();
    int sh = image_->height();
    // The sheet is centred vertically and starts just off the right edge, then slides to x 0.
    int y0 = (screen_height - sh) / 2;
    sheet_ = new f_window_image(game_root, screen_width, y0, sw, sh, mode_keyed, 0);
    sheet_->set_image(image_);
    sheet_->start_move(screen_width, y0, 0, y0, 0, slide_ms);
    closing_ = false;

    const char* title = message_text(text_score_sheet);
    int w = 0;
    font_small->measure(title, &w);
    int lh = line_height(font_small);
    g_widgets::label(sheet_, (title_box_width - w) / 2 + title_inset, (title_box_height - lh) / 2 + title_inset, w,
                     lh, mode_alpha_mapped, 0, font_small, black, title);

    // The totals add up along both blocks. The total column appears only in block 1, so it shows
    // all eighteen holes.
    int sums[rows] = {};
    for (int b = 0; b < blocks; ++b) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                bool hole_cell = c >= first_hole_column && c <= last_hole_column;
                // Column 2 of block 0 is hole 1, column 10 is hole 9, and column 2 of block 1 is
                // hole 10.
                int h = 9 * b + c - 1;
                if (hole_cell && !block_played(b))
                    continue;
                // The player name is written once per block, in the strokes row, and its taller
                // cell reaches into the score row.
                if (c == player_column && r != row_strokes)
                    continue;
                if (c == total_column && b == 0)
                    continue;
                int strokes = hole_cell ? game_course.stroke_table[h - 1] : 0;
                int par = hole_cell ? game_course.par_table[h - 1] : 0;
                // A hole with no strokes recorded yet shows no strokes or score and adds nothing
                // to those totals. Its par is still shown and counted.
                if ((r == row_strokes || r == row_score) && hole_cell && strokes == 0)
                    continue;
                char text[32];
                const char* shown = text;
                if (c == player_column) {
                    shown = player_name;
                } else if (c == names_column) {
                    shown = message_text(text_row_hole + r);
                } else if (r == row_hole) {
                    if (hole_cell)
                        std::snprintf(text, sizeof text, "%d", h);
                    else
                        shown = message_text(text_total);
                } else {
                    // The score row is strokes minus par: 5 strokes on a par 4 adds 1.
                    if (hole_cell)
                        sums[r] += r == row_par ? par : r == row_strokes ? strokes : strokes - par;
                    int value = hole_cell ? (r == row_par ? par : r == row_strokes ? strokes : strokes - par) : sums[r];
                    std::snprintf(text, sizeof text, "%d", value);
                }
                int x, y, width, height;
                cell_box(b, r, c, &x, &y, &width, &height);
                place_label(sheet_, x, y, width, height, shown);
            }
        }
    }
    // par_total holds the par of every hole in the played blocks, and score_total holds the score
    // of only the holes played so far.
    game_course.par_total = sums[row_par];
    game_course.score_total = sums[row_score];

    // The button reads finish on the course's last hole and next hole otherwise; either way it
    // sends command_next_hole.
    bool last = game_course.hole >= game_course.last_hole();
    g_play::set_button(last ? text_finish : text_next_hole, command_next_hole);
    sheet_->set_visible(true);
    g_trace::line("score sheet: par %d, score %d", game_course.par_total, game_course.score_total);
}

void g_score_sheet::slide_score_sheet_out()
{
    if (sheet_ == nullptr)
        return;
    // g_play reads this flag to tell the slide out apart from the slide in.
    closing_ = true;
    sheet_->start_move(sheet_->x(), sheet_->y(), -sheet_->width(), sheet_->y(), 0, slide_ms);
}

void g_score_sheet::delete_score_sheet()
{
    delete sheet_;
    sheet_ = nullptr;
    delete image_;
    image_ = nullptr;
    // Resets the flag so that the next sheet starts out as not closing.
    closing_ = false;
}
