#pragma once

class f_image;
class f_window_image;

// The score sheet of a course: two blocks of four rows (hole, par, strokes, score) for holes
// 1 to 9 and 10 to 18, with the player, the row names and the totals, on "scorebg.png". It
// slides in from the right edge and out to the left.
class g_score_sheet {
public:
    // Builds and shows the sheet from the course tables, writes the course totals and sets
    // the in-game button to "Next hole" or "Finish" (command 27).
    static void build_score_sheet();
    static void slide_score_sheet_out();
    static void delete_score_sheet();

    static f_window_image* sheet() { return sheet_; }
    // True once the sheet has started to slide out.
    static bool closing() { return closing_; }

    // Where the text of a cell is centred: its box on the sheet.
    static void cell_box(int block, int row, int column, int* x, int* y, int* width, int* height);

private:
    static f_window_image* sheet_;
    static f_image* image_;
    static bool closing_;
};
