/*
 * Loads a hole map from a resource file and parses its text into the object's fields. read_map
 * copies the whole file into a heap buffer, closes the file and hands the bytes to parse_map,
 * which reads five header lines (par, tile sheet name, grid size, tee with aim, tunnel exit) and
 * then one line per grid row. Each cell is packed into a word holding kind, tile column and level.
 * World positions for the start and the tunnel exit are derived last. On any violation, damaged
 * records a reason and returns result_damaged, leaving whatever fields were already stored.
 * find_cup_cell later searches the tile sheet's pixel codes for the cup.
 */
#include "g_hole_map.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "f_message.h"
#include "f_resource.h"

namespace {

// A bounded reader over the map text: nothing is ever taken from beyond the last byte.
class map_text {
public:
    // The text need not end in a zero byte: every read checks against length, so the buffer holds
    // exactly the file's bytes.
    map_text(const char* text, int length) : text_(text), length_(length) {}

    // The start of the line after the one starting at line, or -1 when no line feed follows.
    int next_line(int line) const
    {
        // A last line with no line feed after it yields -1, so a caller asking for the line after
        // it treats that line as missing.
        for (int i = line; i < length_; ++i) {
            if (text_[i] == '\n')
                return i + 1;
        }
        return -1;
    }

    void skip_space(int& at) const
    {
        // White space here includes line feeds, so read_int and read_word can run on from the line
        // at was set to into a later one.
        while (at < length_ && (text_[at] == ' ' || text_[at] == '\t' || text_[at] == '\r' || text_[at] == '\n'))
            ++at;
    }

    // An optionally signed decimal integer after white space; saturates far out of range.
    bool read_int(int& at, int& value) const
    {
        skip_space(at);
        bool negative = false;
        if (at < length_ && (text_[at] == '+' || text_[at] == '-')) {
            negative = text_[at] == '-';
            ++at;
        }
        if (at >= length_ || text_[at] < '0' || text_[at] > '9')
            return false;
        long long v = 0;
        while (at < length_ && text_[at] >= '0' && text_[at] <= '9') {
            // Accumulation stops once v reaches ten digits, well past INT_MAX, so a long digit run
            // cannot overflow; later digits are still consumed. For "99999999999", v ends at
            // 99999999999 and saturates to INT_MAX.
            if (v < 10000000000LL)
                v = v * 10 + (text_[at] - '0');
            ++at;
        }
        if (negative)
            v = -v;
        if (v > INT_MAX)
            v = INT_MAX;
        if (v < INT_MIN)
            v = INT_MIN;
        value = static_cast<int>(v);
        return true;
    }

    // No white space is skipped before the comma, but read_int skips it after, so "3, 4" reads
    // while "3 ,4" fails.
    bool read_comma(int& at) const
    {
        if (at >= length_ || text_[at] != ',')
            return false;
        ++at;
        return true;
    }

    // A run of characters up to the next white space, after white space.
    bool read_word(int& at, int& start, int& length) const
    {
        skip_space(at);
        start = at;
        while (at < length_ && text_[at] != ' ' && text_[at] != '\t' && text_[at] != '\r' && text_[at] != '\n')
            ++at;
        length = at - start;
        return length > 0;
    }

    bool at_end(int at) const { return at >= length_; }
    char at(int i) const { return text_[i]; }

private:
    const char* text_;
    int length_;
};

bool in_grid(int value, int n)
{
    return value >= 0 && value < n;
}

} // namespace

g_hole_map::g_hole_map() = default;
g_hole_map::~g_hole_map() = default;

// Every failure path closes the file and frees the buffer before returning its code.
int g_hole_map::read_map(const char* file_name)
{
    f_resource file;
    int result = file.open(file_name, resource_mode_read);
    F_ASSERT(result != result_wrong_state && result != result_unsupported);
    if (result != result_ok)
        return result;

    int size = file.size();
    if (size < 0) {
        file.close();
        return result_damaged;
    }
    char* buffer = static_cast<char*>(std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1));
    if (buffer == nullptr) {
        file.close();
        return result_out_of_memory;
    }
    result = file.read(buffer, size);
    F_ASSERT(result != result_wrong_state && result != result_not_readable);
    file.close();
    if (result != result_ok) {
        std::free(buffer);
        return result;
    }
    result = parse_map(buffer, size);
    std::free(buffer);
    return result;
}

int g_hole_map::reduced_degrees(long long degrees)
{
    constexpr long long full_turn = 360;
    // The % operator keeps the sign of its left side, so one full turn is added before a second %.
    // For -90: -90 + 360 = 270. For 450: 90 + 360 = 450, and 450 % 360 = 90.
    return static_cast<int>(((degrees % full_turn) + full_turn) % full_turn);
}

int g_hole_map::damaged(const char* reason)
{
    error_reason_ = reason;
    return result_damaged;
}

int g_hole_map::parse_map(const char* buffer, int length)
{
    // A successful parse leaves the reason empty.
    error_reason_ = "";
    map_text text(buffer, length);
    int line = 0;
    int at = 0;

    // 1. Par.
    int par;
    if (!text.read_int(at, par) || par < 1)
        return damaged("line 1: par must be a number of at least 1");
    par_ = par;

    // 2. Tile sheet name.
    if ((line = text.next_line(line)) < 0)
        return damaged("header: fewer than five lines");
    at = line;
    int word_start, word_length;
    if (!text.read_word(at, word_start, word_length))
        return damaged("line 2: no tile sheet name");
    // The name and its terminating zero must fit the array, so at most one character fewer than
    // its size.
    if (word_length >= static_cast<int>(sizeof tile_sheet_name_))
        return damaged("line 2: tile sheet name of 260 characters or more");
    std::memcpy(tile_sheet_name_, buffer + word_start, static_cast<std::size_t>(word_length));
    tile_sheet_name_[word_length] = 0;

    // 3. Grid size.
    if ((line = text.next_line(line)) < 0)
        return damaged("header: fewer than five lines");
    at = line;
    int n;
    // The upper bound is max_grid, the side of the fixed cells_ array that set_cell indexes.
    if (!text.read_int(at, n) || n < 5 || n > max_grid)
        return damaged("line 3: grid size must be 5 to 30");
    size_ = n;

    // 4. Tee and initial aim.
    if ((line = text.next_line(line)) < 0)
        return damaged("header: fewer than five lines");
    at = line;
    int tx, ty, a;
    if (!text.read_int(at, tx) || !text.read_comma(at) || !text.read_int(at, ty) || !text.read_comma(at) ||
        !text.read_int(at, a))
        return damaged("line 4: tee must read column,row,angle");
    if (!in_grid(tx, n) || !in_grid(ty, n))
        return damaged("line 4: tee outside the grid");
    tee_column_ = tx;
    tee_row_ = ty;
    // The stored aim is the file angle plus 90 degrees. For example, 300 becomes 390 and then 30.
    aim_ = reduced_degrees(static_cast<long long>(a) + 90);

    // 5. Tunnel exit: cell, position along the exit direction, angle.
    if ((line = text.next_line(line)) < 0)
        return damaged("header: fewer than five lines");
    at = line;
    int ex, ey, p, b;
    if (!text.read_int(at, ex) || !text.read_comma(at) || !text.read_int(at, ey) || !text.read_comma(at) ||
        !text.read_int(at, p) || !text.read_comma(at) || !text.read_int(at, b))
        return damaged("line 5: tunnel exit must read column,row,position,angle");
    if (!in_grid(ex, n) || !in_grid(ey, n))
        return damaged("line 5: tunnel exit outside the grid");
    // p is a percentage, turned into a distance from the exit cell below.
    if (p < 0 || p > 100)
        return damaged("line 5: tunnel exit position must be 0 to 100");

    // Rows: three characters a cell (height digit, kind digit, letter), optionally one space.
    for (int j = 0; j < n; ++j) {
        // Row j is the j-th line after the fifth header line, and any text after its n cells is
        // ignored.
        if ((line = text.next_line(line)) < 0)
            return damaged("rows: fewer rows than the grid size");
        at = line;
        for (int i = 0; i < n; ++i) {
            // A cell needs three bytes; fewer left means the text stopped mid-row.
            if (length - at < 3)
                return damaged("rows: the file ends inside a row");
            char h = text.at(at), k = text.at(at + 1), c = text.at(at + 2);
            if (h < '0' || h > '9' || k < '0' || k > '9')
                return damaged("rows: a cell must start with a height digit and a kind digit");
            // Upper and lower case both give columns 0 to 15, which fit the four column bits of
            // the cell word.
            int column;
            if (c >= 'a' && c <= 'p')
                column = c - 'a';
            else if (c >= 'A' && c <= 'P')
                column = c - 'A';
            else
                return damaged("rows: a cell must end with a letter a to p");
            // Only kinds 0 to 3 name a row of the tile sheet.
            if (k - '0' > 3)
                return damaged("rows: cell kinds are 0 to 3");
            // One optional space separates cells; without it, the next cell starts right after the
            // letter.
            at += 3;
            if (!text.at_end(at) && text.at(at) == ' ')
                ++at;
            // Kind goes in bits 0 to 3, column in bits 4 to 7 and height in bits 8 and 9. The
            // height keeps only its low two bits, so a height digit of 5 stores level 1.
            std::uint32_t word = static_cast<std::uint32_t>(k - '0') | (static_cast<std::uint32_t>(column) << 4) |
                                 (static_cast<std::uint32_t>((h - '0') & 3) << 8);
            set_cell(i, j, word);
        }
    }
    // The last row ends with a line feed.
    if (text.next_line(line) < 0)
        return damaged("rows: the last row must end with a line feed");

    // The ball starts at the tee cell's world position, at the height of that cell's level.
    start_x_ = g_hole_geometry::cell_world(tx);
    start_y_ = g_hole_geometry::cell_world(ty);
    start_z_ = g_hole_geometry::level_world(cell_level(cell(tx, ty)));

    // For p = 0, g is 0 and h is 530. For p = 100, g is level_height and h is 530 - cell_side. The
    // offset of length h is then laid along b + 270 degrees; for b = 0 that is 270 degrees, which
    // moves the exit along negative y.
    int g = (level_height * p) / 100;
    int h = 530 - (cell_side * g) / level_height;
    int angle = reduced_degrees(static_cast<long long>(b) + 270);
    double radians = static_cast<double>(angle) * M_PI / 180.0;
    exit_x_ = g_hole_geometry::cell_world(ex) + static_cast<int>(std::trunc(h * std::cos(radians)));
    exit_y_ = g_hole_geometry::cell_world(ey) + static_cast<int>(std::trunc(h * std::sin(radians)));
    // The raw file angle is kept; exit_heading adds 90 to it when the ball leaves the tunnel.
    exit_angle_ = b;
    return result_ok;
}

// Blocks are visited row by row across the sheet (row k, column c, each 212 pixels square);
// partial blocks at the right and bottom edges are dropped by the integer division. The grid is
// searched row by row, so the first cell showing a block wins. A block that no cell shows is
// skipped before its pixels are read.
void g_hole_map::find_cup_cell(const std::uint8_t* codes, int width, int height, int* column, int* row) const
{
    for (int k = 0; k < height / 212; ++k) {
        for (int c = 0; c < width / 212; ++c) {
            // Only blocks that some cell shows can hold the cup.
            int found_i = -1, found_j = -1;
            for (int j = 0; j < size_ && found_i < 0; ++j) {
                for (int i = 0; i < size_; ++i) {
                    std::uint32_t w = cell(i, j);
                    if (cell_kind(w) == k && cell_column(w) == c) {
                        found_i = i;
                        found_j = j;
                        break;
                    }
                }
            }
            if (found_i < 0)
                continue;
            for (int y = 0; y < 212; ++y) {
                // The row offset is computed in long long so that large sheets do not overflow
                // int.
                const std::uint8_t* p = codes + static_cast<long long>(212 * k + y) * width + 212 * c;
                for (int x = 0; x < 212; ++x) {
                    if (p[x] == 64 || p[x] == 65) {
                        *column = found_i;
                        *row = found_j;
                        return;
                    }
                }
            }
        }
    }
    *column = size_ / 2;
    *row = size_ / 2;
}
