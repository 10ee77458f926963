// Reads the text of a score: one statement a line, words separated by blanks, '#' starts a
// comment. Part lines inside a section give bars between '|' marks.
#include <cstdlib>
#include <sstream>

#include "score.h"

namespace {

// A comment starts at a '#' that begins a word (inside a word it raises a note: "f#4").
std::string without_comment(const std::string& line)
{
    // Scans for the first '#' that is at the start of the line or follows a blank or tab. For
    // example, "c4 f#4 # intro" keeps "c4 f#4 ", because the '#' in "f#4" follows 'f'.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    }
    return line;
}

std::vector<std::string> words_of(const std::string& line)
{
    // operator>> splits on any whitespace, so runs of blanks, tabs and a trailing '\r' give no
    // empty words.
    std::istringstream in(without_comment(line));
    std::vector<std::string> words;
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

bool number(const std::string& word, int lo, int hi, int& out)
{
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    // The word is accepted only if strtol used every character and the value lies in lo..hi
    // inclusive, so "12x" and "-3" (with lo 0) fail. The empty check matters because on "" end
    // also lands on the terminator, which would pass 0.
    if (word.empty() || *end != 0 || v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool fail(std::string& error, int line, const std::string& message)
{
    error = "line " + std::to_string(line) + ": " + message;
    return false;
}

const score_part* find_part(const score& s, const std::string& name)
{
    for (const score_part& p : s.parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

bool is_instrument(const score& s, const std::string& name)
{
    for (const score_instrument& i : s.instruments) {
        if (i.name == name)
            return true;
    }
    return false;
}

// "volume N", "pan N", "voices N", "around NOTE" after the fixed words of a statement.
bool read_options(const std::vector<std::string>& words, std::size_t from, int line, std::string& error,
                  int* volume, int* pan, int* voices, int* around)
{
    // Options come in key-value pairs starting at index from. A null pointer disables its key, so
    // for example "voices 4" on an instrument is reported as an unknown option.
    for (std::size_t i = from; i < words.size(); i += 2) {
        const std::string& key = words[i];
        // An odd word left at the end has no value to pair with.
        if (i + 1 >= words.size())
            return fail(error, line, "'" + key + "' needs a value");
        const std::string& value = words[i + 1];
        bool ok = false;
        // Volume must be 0..xm::max_volume, pan 0..255 and voices 1..8. The around value is a note
        // word read by score_note_pitch.
        if (key == "volume" && volume != nullptr)
            ok = number(value, 0, xm::max_volume, *volume);
        else if (key == "pan" && pan != nullptr)
            ok = number(value, 0, 255, *pan);
        else if (key == "voices" && voices != nullptr)
            ok = number(value, 1, 8, *voices);
        else if (key == "around" && around != nullptr)
            ok = score_note_pitch(value, *around);
        else
            return fail(error, line, "unknown option '" + key + "'");
        if (!ok)
            return fail(error, line, "bad value '" + value + "' for '" + key + "'");
    }
    return true;
}

bool read_part(const std::vector<std::string>& words, int line, score& s, std::string& error)
{
    // The accepted forms are "part NAME INSTRUMENT ...", "part NAME drums x=inst ..." and "part
    // NAME chords INSTRUMENT ...".
    if (words.size() < 3)
        return fail(error, line, "a part needs a name and an instrument");
    score_part p;
    p.name = words[1];
    p.line = line;
    if (find_part(s, p.name) != nullptr)
        return fail(error, line, "part '" + p.name + "' is declared twice");
    // This is the index of the first option word: 3 for plain parts, 4 for chord parts, and just
    // past the last letter=instrument word for drum parts.
    std::size_t options = 3;
    if (words[2] == "drums") {
        p.kind = part_kind::drums;
        // Kit words are taken while they contain '='; the first word without one begins the
        // options.
        for (options = 3; options < words.size() && words[options].find('=') != std::string::npos; ++options) {
            const std::string& w = words[options];
            char letter = w[0];
            std::string instrument = w.substr(2);
            // For example, "k=bd" maps letter 'k' to instrument "bd", which must already be
            // declared on an earlier line.
            if (w.size() < 3 || w[1] != '=' || letter < 'a' || letter > 'z')
                return fail(error, line, "a drum is written letter=instrument, with a lower-case letter");
            if (!is_instrument(s, instrument))
                return fail(error, line, "no instrument '" + instrument + "'");
            // If a letter is given twice, the later instrument wins.
            p.kit[letter] = instrument;
        }
        if (p.kit.empty())
            return fail(error, line, "a drum part needs at least one letter=instrument");
    } else {
        if (words[2] == "chords") {
            p.kind = part_kind::chords;
            if (words.size() < 4)
                return fail(error, line, "a chord part needs an instrument");
            options = 4;
            // Chord parts default to three voices unless a "voices" option overrides it.
            p.voices = 3;
        }
        // options - 1 is index 2 for plain parts and 3 for chord parts, which is where the
        // instrument word sits.
        p.instrument = words[options - 1];
        if (!is_instrument(s, p.instrument))
            return fail(error, line, "no instrument '" + p.instrument + "'");
    }
    bool chords = p.kind == part_kind::chords;
    std::vector<std::string> rest = words;
    // "legato" counts only as the last word of a chord part. It is removed here so read_options
    // does not reject it as an unknown key.
    if (chords && rest.back() == "legato") {
        p.legato = true;
        rest.pop_back();
    }
    // Parts never take pan; voices and around are accepted only on chord parts.
    if (!read_options(rest, options, line, error, &p.volume, nullptr, chords ? &p.voices : nullptr,
                      chords ? &p.around : nullptr))
        return false;
    s.parts.push_back(p);
    return true;
}

// The bars of a part line: steps between '|' marks.
bool read_bars(const std::vector<std::string>& words, int line, score_line& out, std::string& error)
{
    std::vector<std::string> bar;
    // The index runs one past the end so the last bar is closed even without a trailing '|'.
    // words[0] is the part name and is skipped.
    for (std::size_t i = 1; i <= words.size(); ++i) {
        if (i == words.size() || words[i] == "|") {
            // Empty bars, from "| |" or a leading mark, are dropped.
            if (!bar.empty())
                out.bars.push_back(bar);
            bar.clear();
            continue;
        }
        if (words[i][0] == '*') {
            // "*N" after a bar's closing mark plays that bar N times in all.
            int times = 0;
            // "*N" is accepted only right after a closing mark, with a finished bar before it. For
            // example, "a b | *3" leaves three copies of that bar, so the loop adds times - 1
            // copies.
            if (!bar.empty() || out.bars.empty() || !number(words[i].substr(1), 1, xm::max_rows, times))
                return fail(error, line, "'*N' repeats the bar before it, N from 1 up");
            for (int k = 1; k < times; ++k)
                out.bars.push_back(out.bars.back());
            continue;
        }
        bar.push_back(words[i]);
    }
    if (out.bars.empty())
        return fail(error, line, "a part line needs at least one bar");
    return true;
}

} // namespace

bool score_note_pitch(const std::string& word, int& pitch)
{
    // Semitones above C for the letters a..g, indexed by letter - 'a'.
    static const int letters[] = {9, 11, 0, 2, 4, 5, 7}; // a .. g
    if (word.size() < 2 || word[0] < 'a' || word[0] > 'g')
        return false;
    int p = letters[word[0] - 'a'];
    std::size_t at = 1;
    // word[1] exists because a size of at least 2 was checked. One '#' raises the note by a
    // semitone and one 'b' lowers it.
    if (word[at] == '#' || word[at] == 'b') {
        p += word[at] == '#' ? 1 : -1;
        ++at;
    }
    int octave = 0;
    if (!number(word.substr(at), 0, 9, octave))
        return false;
    // The octave is 0..9. For example, "c4" gives 12*5+0 = 60, "a4" gives 69, "cb0" gives 11 and
    // "g#9" gives 128.
    pitch = 12 * (octave + 1) + p;
    return true;
}

bool read_score(const std::string& text, score& out, std::string& error)
{
    // out starts empty; if a line fails, out keeps whatever was read before that line.
    out = score{};
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    score_section* section = nullptr;
    while (std::getline(in, raw)) {
        // Lines count from 1, including blank and comment-only lines, so error messages match the
        // text.
        ++line;
        std::vector<std::string> words = words_of(raw);
        if (words.empty())
            continue;
        const std::string& key = words[0];
        if (key == "title") {
            std::string text = without_comment(raw);
            // Text after the word "title" is trimmed of blanks, tabs and a trailing '\r', but its
            // inner spacing is kept.
            std::string rest = text.substr(text.find("title") + 5);
            std::size_t first = rest.find_first_not_of(" \t");
            std::size_t last = rest.find_last_not_of(" \t\r");
            out.title = first == std::string::npos ? "" : rest.substr(first, last - first + 1);
        } else if (key == "tempo" || key == "speed" || key == "bar") {
            // One branch handles three single-number statements: tempo 32..255, speed 1..31, and
            // bar (rows per bar) 1..xm::max_rows.
            int* field = key == "tempo" ? &out.tempo : key == "speed" ? &out.speed : &out.rows_per_bar;
            int lo = key == "tempo" ? 32 : 1, hi = key == "tempo" ? 255 : key == "speed" ? 31 : xm::max_rows;
            if (words.size() != 2 || !number(words[1], lo, hi, *field))
                return fail(error, line, "'" + key + "' takes a number from " + std::to_string(lo) + " to " +
                                             std::to_string(hi));
        } else if (key == "instrument") {
            if (words.size() < 3)
                return fail(error, line, "an instrument needs a name and a sound");
            score_instrument i;
            i.name = words[1];
            i.sound = words[2];
            if (is_instrument(out, i.name))
                return fail(error, line, "instrument '" + i.name + "' is declared twice");
            if (!read_options(words, 3, line, error, &i.volume, &i.pan, nullptr, nullptr))
                return false;
            out.instruments.push_back(i);
        } else if (key == "part") {
            if (!read_part(words, line, out, error))
                return false;
        } else if (key == "section") {
            if (words.size() != 2)
                return fail(error, line, "a section needs one name");
            // Section names must be unique. Names on the song line are not checked against
            // sections here.
            for (const score_section& other : out.sections) {
                if (other.name == words[1])
                    return fail(error, line, "section '" + words[1] + "' is written twice");
            }
            out.sections.push_back(score_section{words[1], {}, line});
            // Later part lines go into this section until the next section statement.
            section = &out.sections.back();
        } else if (key == "song") {
            if (words.size() < 2)
                return fail(error, line, "the song needs at least one section");
            // A later song line replaces an earlier one.
            out.song.assign(words.begin() + 1, words.end());
        } else if (find_part(out, key) != nullptr) {
            if (section == nullptr)
                return fail(error, line, "part '" + key + "' plays outside a section");
            score_line l;
            l.part = key;
            l.line = line;
            if (!read_bars(words, line, l, error))
                return false;
            section->lines.push_back(l);
        } else {
            return fail(error, line, "unknown word '" + key + "'");
        }
    }
    // Here line holds the number of the last line read.
    if (out.song.empty())
        return fail(error, line, "no song line");
    return true;
}
