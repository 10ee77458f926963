/*
 * Parses and checks the game's score form, a URL-encoded body of player, mode, course and one
 * holeN field per hole. field_index maps each key to a slot and decode undoes the encoding.
 * parse_number, valid_name and hole_in_mode check the values before a score_sheet is filled.
 * course_name and mode_name give the text the leaderboard shows.
 */
#include "score_sheet.h"


namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A form value: '+' is a space, %XX a byte; a broken escape is refused.
bool decode(std::string_view text, std::string* out)
{
    out->clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out->push_back(' ');
        } else if (c == '%') {
            // A % needs two more characters, so "%4" at the end of a value is refused rather than
            // read past the end.
            if (i + 2 >= text.size())
                return false;
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            // For example, "%4a" gives 4 * 16 + 10 = 74.
            out->push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out->push_back(c);
        }
    }
    return true;
}

// Plain decimal digits without sign or leading zero, up to the given limit.
bool parse_number(const std::string& text, int limit, int* value)
{
    // Three digits at most and no leading zero: "0" is accepted, but "07" and "1000" are not.
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == '0'))
        return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v > limit)
        return false;
    *value = v;
    return true;
}

bool valid_name(const std::string& name)
{
    if (name.empty() || name.size() > longest_player_name)
        return false;
    // Only printable ASCII from space to tilde is allowed, so names carry no control bytes or
    // multibyte bytes.
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

// Field slots: player, mode, course, hole1 ... hole18.
constexpr int field_count = 3 + holes_per_course;

int field_index(std::string_view key)
{
    if (key == "player")
        return 0;
    if (key == "mode")
        return 1;
    if (key == "course")
        return 2;
    // Keys "hole1" to "hole99" pass this shape check; parse_number then bounds the number by
    // holes_per_course and rejects leading zeros, and hole0 is refused below.
    if (key.size() < 5 || key.size() > 6 || key.substr(0, 4) != "hole")
        return -1;
    std::string digits(key.substr(4));
    int hole = 0;
    if (!parse_number(digits, holes_per_course, &hole) || hole < 1)
        return -1;
    // Holes take slots 3 onward: hole1 maps to 3, hole2 to 4.
    return 2 + hole;
}

} // namespace

int score_sheet::total() const
{
    int sum = 0;
    for (int s : strokes)
        sum += s;
    return sum;
}

bool hole_in_mode(int hole, int mode)
{
    switch (mode) {
    case mode_front_nine: return hole >= 1 && hole <= 9;
    case mode_back_nine: return hole >= 10 && hole <= 18;
    case mode_all_holes: return hole >= 1 && hole <= 18;
    default: return false;
    }
}

bool parse_score_form(std::string_view body, score_sheet* sheet)
{
    if (body.empty() || body.size() > longest_form)
        return false;
    std::string values[field_count];
    bool seen[field_count] = {};
    std::size_t start = 0;
    // Using <= also visits an empty last pair, so a trailing & yields a pair with no = and the
    // form is refused.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        std::string_view pair = body.substr(start, end - start);
        std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            return false;
        int index = field_index(pair.substr(0, equals));
        // Unknown keys and repeated keys both refuse the whole form.
        if (index < 0 || seen[index])
            return false;
        seen[index] = true;
        if (!decode(pair.substr(equals + 1), &values[index]))
            return false;
        start = end + 1;
    }
    for (bool s : seen)
        if (!s)
            return false;

    // Values are checked into a local sheet, so *sheet is left untouched when the form is refused.
    score_sheet parsed;
    parsed.player = values[0];
    if (!valid_name(parsed.player))
        return false;
    if (!parse_number(values[1], mode_count, &parsed.mode) || parsed.mode < 1)
        return false;
    if (!parse_number(values[2], course_count, &parsed.course) || parsed.course < 1)
        return false;
    for (int hole = 1; hole <= holes_per_course; ++hole) {
        int strokes = 0;
        if (!parse_number(values[2 + hole], most_strokes, &strokes))
            return false;
        bool played = hole_in_mode(hole, parsed.mode);
        // Holes in the chosen range need at least one stroke, and all others must be exactly 0:
        // with the back nine, hole3 must be "0" and hole12 at least "1".
        if (played ? strokes < 1 : strokes != 0)
            return false;
        parsed.strokes[static_cast<std::size_t>(hole - 1)] = strokes;
    }
    *sheet = std::move(parsed);
    return true;
}

const char* course_name(int course)
{
    return course == 1 ? "A" : course == 2 ? "B" : "?";
}

const char* mode_name(int mode)
{
    switch (mode) {
    case mode_front_nine: return "Holes 1 to 9";
    case mode_back_nine: return "Holes 10 to 18";
    case mode_all_holes: return "All 18 holes";
    default: return "?";
    }
}
