/*
 * Compiles a parsed hole source into the game's map text and a tile sheet PNG. compile_hole makes
 * a fresh hole_builder, and its build runs check_shape, check_cells and place_cells in that order,
 * stopping at the first failure. The steps fill shared members: the map size, tee and exit
 * positions, the list of distinct static looks, and each cell's block. map_text and sheet then
 * read those members. Errors are written into the caller's string as file:line:column: message,
 * and cells with equal tile_look keys share one drawn block.
 */
#include "hole_compiler.h"

#include <algorithm>
#include <map>

#include "canvas.h"
#include "png_writer.h"
#include "tile_geometry.h"
#include "tile_renderer.h"

namespace {

using tile_geometry::block;

// Maps run from 5 to 30 cells square; a sheet row holds 16 blocks, which is also the animation's
// frame count.
constexpr int min_size = 5, max_size = 30;
constexpr int sheet_columns = 16, animation_frames = 16;
// Block rows that hold static looks (row 2 holds the animation).
constexpr int static_rows[3] = {0, 1, 3};
// Steps in x and y to the cell beyond each edge.
constexpr int step_x[4] = {1, 0, -1, 0}, step_y[4] = {0, 1, 0, -1};

// kind is the block row in the sheet and column is the block within that row; the default {0, 0}
// is the outside block.
struct cell_place {
    int kind = 0, column = 0;
};

class hole_builder {
public:
    hole_builder(const hole_source& source, std::string& error) : s_(source), error_(error) {}

    // Places pack line and column as line*1000+column, so 12005 reads as file:12:5.
    bool fail_at(int place, const std::string& message)
    {
        error_ = s_.file + ":" + std::to_string(place / 1000) + ":" + std::to_string(place % 1000) + ": " + message;
        return false;
    }
    bool fail_cell(int i, int j, const std::string& message) { return fail_at(s_.grid_place[j][i], message); }

    // The legend entry of a cell; cells beyond the written grid are outside.
    const hole_legend_entry* entry(int i, int j) const
    {
        // Returns null for coordinates that are negative or past the end of a row, so ragged rows
        // read as outside on the right.
        if (i < 0 || j < 0 || j >= static_cast<int>(s_.grid.size()) || i >= static_cast<int>(s_.grid[j].size()))
            return nullptr;
        return &s_.legend.at(s_.grid[j][i]);
    }
    bool playable(const hole_legend_entry* e) const { return e != nullptr && e->ground != tile_ground::outside; }

    bool check_shape()
    {
        width_ = 0;
        for (const std::string& row : s_.grid)
            width_ = std::max(width_, static_cast<int>(row.size()));
        // For example, 7 rows with a widest row of 9 give size 9, which is rounded up to 10; 31
        // would round to 32 and fail.
        size_ = std::max({min_size, width_, static_cast<int>(s_.grid.size())});
        // An even size: the view lays the map's border out in step with the cells then.
        size_ += size_ % 2;
        if (size_ > max_size)
            return fail_at(s_.grid_place[0][0], "the grid is larger than 30 cells");
        return true;
    }

    tile_look look_of(int i, int j) const
    {
        // Only called for playable cells, since e is dereferenced unchecked.
        const hole_legend_entry* e = entry(i, j);
        tile_look look;
        look.theme = s_.theme;
        look.ground = e->ground;
        look.direction = e->direction;
        look.level = e->raised ? 1 : 0;
        look.post = e->post;
        look.round = e->round;
        look.exit_heading = e->exit_heading;
        for (int d = 0; d < 4; ++d) {
            int opposite = (d + 2) % 4;
            const hole_legend_entry* n = entry(i + step_x[d], j + step_y[d]);
            // An edge is walled when the neighbour is not playable or when either side declares a
            // wall on the shared edge.
            look.wall[d] = !playable(n) || e->wall[d] || n->wall[opposite];
            // A bank shows on dry ground wherever the neighbour across the edge is water.
            look.bank[d] = playable(n) && n->ground == tile_ground::water && e->ground != tile_ground::water;
        }
        // A raised cell shows a cliff where the ground in front of it lies lower.
        for (int d = 0; d < 2 && look.level > 0; ++d) {
            const hole_legend_entry* n = entry(i + step_x[d], j + step_y[d]);
            bool ramp_up = playable(n) && n->ground == tile_ground::slope && n->direction == 90 * d;
            look.cliff[d] = !(playable(n) && n->raised) && !ramp_up;
        }
        return look;
    }

    bool check_cells()
    {
        // The counts cover playable cells only, so a tee written on an outside cell is never
        // counted.
        int tees = 0, cups = 0, tunnels = 0, exits = 0;
        for (int j = 0; j < static_cast<int>(s_.grid.size()); ++j) {
            for (int i = 0; i < static_cast<int>(s_.grid[j].size()); ++i) {
                const hole_legend_entry* e = entry(i, j);
                if (!playable(e))
                    continue;
                tees += e->tee;
                cups += e->ground == tile_ground::cup;
                tunnels += e->ground == tile_ground::tunnel;
                if (e->exit_heading >= 0) {
                    ++exits;
                    exit_i_ = i;
                    exit_j_ = j;
                    exit_heading_ = e->exit_heading;
                }
                // With several tees, the last one scanned is stored, but the count check below
                // rejects that case anyway.
                if (e->tee) {
                    tee_i_ = i;
                    tee_j_ = j;
                    if (e->ground != tile_ground::grass && e->ground != tile_ground::sand)
                        return fail_cell(i, j, "the tee must stand on grass or sand");
                }
                // The cells behind a raised cell are hidden by it unless they rise to it.
                for (int d = 2; d < 4 && e->raised; ++d) {
                    const hole_legend_entry* n = entry(i + step_x[d], j + step_y[d]);
                    bool ramp_up = playable(n) && n->ground == tile_ground::slope && n->direction == 90 * d;
                    if (playable(n) && !n->raised && !ramp_up)
                        return fail_cell(i + step_x[d], j + step_y[d],
                                         "this cell lies behind a raised cell, which would hide it; raise it or make it a slope up");
                }
            }
        }
        int last = static_cast<int>(s_.grid.size()) - 1;
        // Count errors point at the last grid cell, or at column 1 of the last line when the last
        // row has no places.
        int end = s_.grid_place[last].empty() ? s_.line_count * 1000 + 1 : s_.grid_place[last].back();
        if (tees != 1)
            return fail_at(end, "the hole needs exactly one tee, it has " + std::to_string(tees));
        if (cups != 1)
            return fail_at(end, "the hole needs exactly one cup, it has " + std::to_string(cups));
        if (tunnels > 0 && exits != 1)
            return fail_at(end, "a hole with a tunnel needs exactly one exit");
        if (tunnels == 0 && exits > 0)
            return fail_at(end, "a tunnel exit without a tunnel mouth");
        return true;
    }

    // Gives every cell its block: equal looks share one, block (0, 0) is the outside.
    bool place_cells()
    {
        tile_look outside;
        outside.theme = s_.theme;
        outside.ground = tile_ground::outside;
        static_looks_.push_back(outside);
        // Slot 0 is always the outside look, so every other look gets slot 1 or higher.
        std::map<std::string, int> slot_of{{outside.key(), 0}};
        // Every place starts as the outside block; cells past the written grid and unplayable
        // cells keep it.
        places_.assign(size_ * size_, cell_place{});
        bool have_animated = false;
        for (int j = 0; j < static_cast<int>(s_.grid.size()); ++j) {
            for (int i = 0; i < static_cast<int>(s_.grid[j].size()); ++i) {
                const hole_legend_entry* e = entry(i, j);
                if (!playable(e))
                    continue;
                tile_look look = look_of(i, j);
                if (e->animated) {
                    // All animated cells map to one block row, so their looks must be identical.
                    if (have_animated && animated_.key() != look.key())
                        return fail_cell(i, j, "animated cells share one picture, but this one differs from the first (its walls or neighbours)");
                    animated_ = look;
                    have_animated = true;
                    places_[j * size_ + i] = {2, 0};
                    continue;
                }
                auto found = slot_of.find(look.key());
                int slot;
                if (found != slot_of.end()) {
                    slot = found->second;
                } else {
                    slot = static_cast<int>(static_looks_.size());
                    // Three static rows of 16 give 48 slots, the outside included.
                    if (slot >= 3 * sheet_columns)
                        return fail_cell(i, j, "more than 48 different cell looks");
                    static_looks_.push_back(look);
                    slot_of[look.key()] = slot;
                }
                // Slot 20 lands in row static_rows[1]=1 at column 4; slot 33 lands in row 3 at
                // column 1.
                places_[j * size_ + i] = {static_rows[slot / sheet_columns], slot % sheet_columns};
            }
        }
        animated_used_ = have_animated;
        return true;
    }

    std::string map_text() const
    {
        std::string out = std::to_string(s_.par) + "\n" + sheet_name_ + "\n" + std::to_string(size_) + "\n";
        // The aim is turned by 270 degrees, so an aim of 90 is written as 0 and an aim of 0 as
        // 270.
        out += std::to_string(tee_i_) + "," + std::to_string(tee_j_) + "," + std::to_string((s_.aim + 270) % 360) + "\n";
        if (exit_i_ >= 0)
            out += std::to_string(exit_i_) + "," + std::to_string(exit_j_) + ",50," +
                   std::to_string((exit_heading_ + 270) % 360) + "\n";
        else
            out += "0,0,50,0\n";
        for (int j = 0; j < size_; ++j) {
            for (int i = 0; i < size_; ++i) {
                const hole_legend_entry* e = entry(i, j);
                int level = playable(e) && e->raised ? 1 : 0;
                const cell_place& p = places_[j * size_ + i];
                // Each cell is written as a level digit, a kind digit and a column letter from
                // 'a'; a raised cell in row 1, column 4 reads "11e".
                out += std::to_string(level) + std::to_string(p.kind) + static_cast<char>('a' + p.column);
                out += i + 1 < size_ ? " " : "\n";
            }
        }
        return out;
    }

    bool sheet(byte_buffer& png)
    {
        // Animation needs all 16 columns for its frames; otherwise the sheet is only as wide as
        // the looks require.
        int columns = animated_used_ ? sheet_columns : std::min<int>(sheet_columns, static_cast<int>(static_looks_.size()));
        int rows = 1;
        // The height follows the highest static row used; 20 looks reach row 1 and give 2 rows,
        // while 33 looks reach row 3 and give 4.
        for (std::size_t k = 0; k < static_looks_.size(); ++k)
            rows = std::max(rows, static_rows[k / sheet_columns] + 1);
        if (animated_used_)
            rows = std::max(rows, 3);
        int width = block * columns, height = block * rows;
        byte_buffer rgba(static_cast<std::size_t>(width) * height * 4, 0);
        // Unused blocks are filled with 0xFF00FF and a zero fourth byte.
        for (std::size_t k = 0; k < rgba.size(); k += 4) {
            rgba[k] = 0xFF;
            rgba[k + 2] = 0xFF;
        }
        auto put = [&](const tile_block& b, int frame, int column, int row) {
            for (int v = 0; v < block; ++v) {
                for (int u = 0; u < block; ++u) {
                    std::uint32_t c = b.frames[frame][v * block + u];
                    std::size_t at = ((static_cast<std::size_t>(row) * block + v) * width + column * block + u) * 4;
                    rgba[at] = static_cast<std::uint8_t>(c >> 16);
                    rgba[at + 1] = static_cast<std::uint8_t>(c >> 8);
                    rgba[at + 2] = static_cast<std::uint8_t>(c);
                    // The fourth byte carries the block's per-pixel codes rather than a coverage
                    // value.
                    rgba[at + 3] = b.codes[v * block + u];
                }
            }
        };
        for (std::size_t k = 0; k < static_looks_.size(); ++k)
            put(render_look(static_looks_[k], 1), 0, static_cast<int>(k) % sheet_columns,
                static_rows[k / sheet_columns]);
        if (animated_used_) {
            tile_block b = render_look(animated_, animation_frames);
            for (int f = 0; f < animation_frames; ++f)
                put(b, f, f, 2);
        }
        // Counts the static looks, the outside included, plus one when an animated look is used.
        looks_ = static_cast<int>(static_looks_.size()) + (animated_used_ ? 1 : 0);
        return encode_png(rgba, width, height, 4, png);
    }

    bool build(const std::string& name, compiled_hole& out)
    {
        sheet_name_ = name + ".png";
        // The order matters: place_cells uses size_ from check_shape, and map_text needs the tee
        // and exit that check_cells records.
        if (!check_shape() || !check_cells() || !place_cells())
            return false;
        out.map_text = map_text();
        out.sheet_name = sheet_name_;
        if (!sheet(out.sheet_png)) {
            error_ = s_.file + ": cannot encode the tile sheet";
            return false;
        }
        out.looks = looks_;
        return true;
    }

private:
    const hole_source& s_;
    std::string& error_;
    std::string sheet_name_;
    int width_ = 0, size_ = 0;
    int tee_i_ = 0, tee_j_ = 0;
    int exit_i_ = -1, exit_j_ = -1, exit_heading_ = 0;
    std::vector<tile_look> static_looks_;
    tile_look animated_;
    bool animated_used_ = false;
    std::vector<cell_place> places_;
    int looks_ = 0;
};

} // namespace

std::string tile_look::key() const
{
    std::string k;
    // Equal keys mean equal looks; place_cells relies on this to share blocks and to compare
    // animated cells.
    k += static_cast<char>('0' + static_cast<int>(theme));
    k += static_cast<char>('0' + static_cast<int>(ground));
    k += std::to_string(direction) + "/" + std::to_string(level) + "/";
    for (int e = 0; e < 4; ++e)
        k += static_cast<char>('0' + wall[e] + 2 * bank[e]);
    k += static_cast<char>('0' + cliff[0] + 2 * cliff[1]);
    k += round ? 'r' : '-';
    k += post ? 'p' : '-';
    k += "/" + std::to_string(exit_heading);
    return k;
}

bool compile_hole(const hole_source& source, const std::string& name, compiled_hole& out, std::string& error)
{
    // A new builder per call keeps the slots and places of one hole out of the next.
    hole_builder builder(source, error);
    return builder.build(name, out);
}
