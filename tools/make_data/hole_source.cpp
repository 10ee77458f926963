/*
 * Parses a hole's text into a hole_source in one pass over its lines. read strips carriage returns
 * and, outside the grid, '#' comments, then splits each line into words with their columns. A part
 * state steers each line: lines before "legend" and after the grid go to header, lines between
 * "legend" and "grid" go to legend_line, and raw grid lines go to grid_line until the first empty
 * line. source_reader writes into the caller's hole_source and error string through references,
 * and every check reports through fail, so the first mistake ends the parse.
 */
#include "hole_source.h"

#include <cstdlib>
#include <sstream>

namespace {

// A word of a line and the 1-based column of its first character, so error messages can point at
// the word.
struct word {
    std::string text;
    int column; // 1-based
};

// Splits at runs of spaces and tabs and drops them: for "  par 3" it gives "par" at column 3 and
// "3" at column 7.
std::vector<word> split(const std::string& line)
{
    std::vector<word> out;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        if (at >= line.size())
            break;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        out.push_back({line.substr(at, end - at), static_cast<int>(at) + 1});
        at = end;
    }
    return out;
}

// Accepts only a whole decimal number within [lo, hi]. "12x" fails because strtol stops at 'x',
// and an overflowing value comes back clamped to the long range, so it fails the range check.
// value is written only on success.
bool read_int(const std::string& text, int lo, int hi, int* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != 0 || v < lo || v > hi)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// Turns a direction word into a heading in degrees. A name gives its index times 90 ("down" is 90,
// "up" 270); a number must be 0, 90, 180 or 270.
bool read_direction(const std::string& text, int* heading)
{
    static const char* names[4] = {"right", "down", "left", "up"};
    for (int k = 0; k < 4; ++k) {
        if (text == names[k]) {
            *heading = 90 * k;
            return true;
        }
    }
    int v;
    if (read_int(text, 0, 270, &v) && v % 90 == 0) {
        *heading = v;
        return true;
    }
    return false;
}

class source_reader {
public:
    source_reader(const std::string& file, hole_source& out, std::string& error) : file_(file), out_(out), error_(error) {}

    // Always returns false, so callers can write "return fail(...)" or use it inside a boolean
    // expression. The error string keeps only the latest message.
    bool fail(int line, int column, const std::string& message)
    {
        error_ = file_ + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
        return false;
    }

    // Handles one header line; w is never empty here because read skips lines without words.
    bool header(int line, const std::vector<word>& w)
    {
        const std::string& key = w[0].text;
        // Checks the word count, keyword included, and reports at the keyword when it is wrong.
        // need(2) on "par 3 4" fails with "'par' takes 1 value", and need(3) speaks of 2 values.
        auto need = [&](std::size_t count) {
            return w.size() == count || fail(line, w[0].column, "'" + key + "' takes " + std::to_string(count - 1) +
                                                                   (count == 2 ? " value" : " values"));
        };
        if (key == "par") {
            if (!need(2))
                return false;
            // Par is 1 to 9, so the default 0 left in hole_source shows at the end that no par
            // line was given.
            if (!read_int(w[1].text, 1, 9, &out_.par))
                return fail(line, w[1].column, "par must be a number from 1 to 9");
            return true;
        }
        if (key == "theme") {
            if (!need(2))
                return false;
            if (w[1].text == "park")
                out_.theme = tile_theme::park;
            else if (w[1].text == "moor")
                out_.theme = tile_theme::moor;
            else
                return fail(line, w[1].column, "theme must be park or moor");
            return true;
        }
        if (key == "aim") {
            if (!need(2))
                return false;
            // Aim 0 to 359 likewise replaces the default -1 that read checks for at the end.
            if (!read_int(w[1].text, 0, 359, &out_.aim))
                return fail(line, w[1].column, "aim must be a heading from 0 to 359");
            return true;
        }
        if (key == "proof") {
            // A proof needs the keyword, a ball kind and one or more strokes.
            if (w.size() < 3)
                return fail(line, w[0].column, "'proof' takes a ball kind and at least one stroke");
            hole_proof proof;
            if (!read_int(w[1].text, 0, 2, &proof.ball))
                return fail(line, w[1].column, "ball kind must be 0, 1 or 2");
            for (std::size_t k = 2; k < w.size(); ++k) {
                // Each stroke word is split at its first comma: "45,90" gives aim 45 and power 90,
                // while "45" or "45,x" fails at that word's column.
                std::size_t comma = w[k].text.find(',');
                int aim, power;
                if (comma == std::string::npos || !read_int(w[k].text.substr(0, comma), 0, 359, &aim) ||
                    !read_int(w[k].text.substr(comma + 1), 0, 256, &power))
                    return fail(line, w[k].column, "a stroke is AIM,POWER with aim 0 to 359 and power 0 to 256");
                proof.strokes.emplace_back(aim, power);
            }
            // Each proof line adds one more proof; several lines may name the same ball.
            out_.proofs.push_back(proof);
            return true;
        }
        if (key == "shortest") {
            int ball, count;
            if (!need(3))
                return false;
            if (!read_int(w[1].text, 0, 2, &ball))
                return fail(line, w[1].column, "ball kind must be 0, 1 or 2");
            if (!read_int(w[2].text, 1, 99, &count))
                return fail(line, w[2].column, "the shortest count must be a number from 1 to 99");
            return true;
        }
        // Any other first word is an error. This includes "legend" or "grid" followed by more
        // words, because read treats them as keywords only when they stand alone.
        return fail(line, w[0].column, "unknown line '" + key + "'");
    }

    // Reads "SYMBOL GROUND [DIR] EXTRAS..." into a legend entry and stores it under its symbol
    // only after every word has been checked.
    bool legend_line(int line, const std::vector<word>& w)
    {
        if (w[0].text.size() != 1)
            return fail(line, w[0].column, "a legend line starts with one character");
        char symbol = w[0].text[0];
        // A symbol may be defined only once; a repeat fails at the symbol.
        if (out_.legend.count(symbol) != 0)
            return fail(line, w[0].column, std::string("'") + symbol + "' is already in the legend");
        if (w.size() < 2)
            return fail(line, w[0].column + 1, "the legend line needs a ground");
        hole_legend_entry e;
        e.line = line;
        e.column = w[0].column;
        static const std::pair<const char*, tile_ground> grounds[] = {
            {"outside", tile_ground::outside}, {"grass", tile_ground::grass}, {"sand", tile_ground::sand},
            {"water", tile_ground::water},     {"cup", tile_ground::cup},     {"tunnel", tile_ground::tunnel},
            {"slope", tile_ground::slope},     {"pusher", tile_ground::pusher}};
        // The ground names in the table are distinct, so at most one can match.
        bool known = false;
        for (const auto& g : grounds) {
            if (w[1].text == g.first) {
                e.ground = g.second;
                known = true;
            }
        }
        if (!known)
            return fail(line, w[1].column, "unknown ground '" + w[1].text + "'");
        std::size_t k = 2;
        // Reads the direction in word k and moves past it. When the line has run out, it reports
        // at the column just past the previous word: "s slope" with "slope" at column 3 reports
        // column 8.
        auto direction = [&](int* heading) {
            if (k >= w.size())
                return fail(line, w[k - 1].column + static_cast<int>(w[k - 1].text.size()),
                            "'" + w[k - 1].text + "' needs a direction");
            if (!read_direction(w[k].text, heading))
                return fail(line, w[k].column, "a direction is right, down, left, up, 0, 90, 180 or 270");
            ++k;
            return true;
        };
        // Slopes and pushers take their direction straight after the ground, before any extras.
        if (e.ground == tile_ground::slope || e.ground == tile_ground::pusher) {
            if (!direction(&e.direction))
                return false;
        }
        // Extras may come in any order, and a repeated flag simply stays set. exit and wall use up
        // the following word as their direction.
        while (k < w.size()) {
            const std::string& t = w[k].text;
            ++k;
            if (t == "raised")
                e.raised = true;
            else if (t == "post")
                e.post = true;
            else if (t == "round")
                e.round = true;
            else if (t == "tee")
                e.tee = true;
            else if (t == "animated")
                e.animated = true;
            else if (t == "exit") {
                if (!direction(&e.exit_heading))
                    return false;
            } else if (t == "wall") {
                int heading;
                if (!direction(&heading))
                    return false;
                static const int edge_of[4] = {edge_plus_x, edge_plus_y, edge_minus_x, edge_minus_y};
                // Headings 0, 90, 180 and 270 index edge_of as 0 to 3, so "wall down" (90) sets
                // the edge_plus_y wall. read_direction yields no other values.
                e.wall[edge_of[heading / 90]] = true;
            } else
                return fail(line, w[k - 1].column, "unknown extra '" + t + "'");
        }
        // Checked after all extras so the error points at the ground's column. An outside cell
        // rejects raised, post, round, tee and exit.
        if (e.ground == tile_ground::outside && (e.raised || e.post || e.round || e.tee || e.exit_heading >= 0))
            return fail(line, w[1].column, "the outside takes no extras");
        if (e.ground == tile_ground::slope && e.raised)
            return fail(line, w[1].column, "a slope rises from the ground to a raised cell and cannot be raised");
        out_.legend[symbol] = e;
        return true;
    }

    // Each non-blank character is one cell and must already be in the legend, so the legend has to
    // be complete before the grid begins.
    bool grid_line(int line, const std::string& text)
    {
        std::string row;
        std::vector<int> place;
        for (std::size_t k = 0; k < text.size(); ++k) {
            char c = text[k];
            if (c == ' ' || c == '\t')
                continue;
            if (out_.legend.count(c) == 0)
                return fail(line, static_cast<int>(k) + 1, std::string("'") + c + "' is not in the legend");
            row += c;
            place.push_back(line * 1000 + static_cast<int>(k) + 1);
        }
        // row and place grow together, so grid[r][c] and grid_place[r][c] describe the same cell.
        out_.grid.push_back(row);
        out_.grid_place.push_back(place);
        return true;
    }

    bool read(const std::string& text)
    {
        // The parts only move forward: header, legend, grid, then after the grid.
        enum { in_header, in_legend, in_grid, after_grid } part = in_header;
        std::istringstream lines(text);
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            ++number;
            // Drops the carriage return of CRLF line endings so it does not end up in a word or a
            // grid row.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::size_t hash = line.find('#');
            // Worked out before any stripping: a line whose first non-blank character is '#' is a
            // comment, even inside the grid.
            bool comment_only = hash != std::string::npos && line.find_first_not_of(" \t") == hash;
            // Inside the grid a line is not cut at '#', so a '#' within a grid row is read as a
            // cell character.
            if (part != in_grid && hash != std::string::npos)
                line = line.substr(0, hash);
            std::vector<word> w = split(line);
            if (part == in_grid) {
                if (comment_only)
                    continue;
                // A blank line ends the grid. Later lines are read as header lines, where "legend"
                // and "grid" fail.
                if (w.empty()) {
                    part = after_grid;
                    continue;
                }
                // grid_line gets the whole line rather than its words, so columns count every
                // character, including the spaces between cells.
                if (!grid_line(number, line))
                    return false;
                continue;
            }
            if (w.empty())
                continue;
            // "legend" and "grid" are keywords only when alone on their line.
            if (w[0].text == "legend" && w.size() == 1) {
                if (part != in_header)
                    return fail(number, 1, "only one legend, before the grid");
                part = in_legend;
                continue;
            }
            if (w[0].text == "grid" && w.size() == 1) {
                if (part != in_legend)
                    return fail(number, 1, "the grid follows the legend");
                part = in_grid;
                continue;
            }
            // In the legend part every other line is a legend entry, so header lines such as par
            // must come before "legend" or after the grid.
            if (part == in_legend) {
                if (!legend_line(number, w))
                    return false;
                continue;
            }
            if (!header(number, w))
                return false;
        }
        // Counts every line read, including blank and comment lines.
        out_.line_count = number;
        // These checks run after the whole text has been read, so their errors point at column 1
        // of the last line.
        if (out_.par == 0)
            return fail(number, 1, "the hole has no par");
        if (out_.aim < 0)
            return fail(number, 1, "the hole has no aim");
        if (out_.grid.empty())
            return fail(number, 1, "the hole has no grid");
        return true;
    }

private:
    std::string file_;
    hole_source& out_;
    std::string& error_;
};

} // namespace

bool parse_hole_source(const std::string& file, const std::string& text, hole_source& out, std::string& error)
{
    // out is reset before parsing. If parsing fails, it holds whatever was read before the
    // mistake.
    out = hole_source{};
    out.file = file;
    source_reader reader(file, out, error);
    return reader.read(text);
}
