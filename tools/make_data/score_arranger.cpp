// Turns a score into a module: one pattern per section, one channel per voice of each part,
// the instruments synthesised, and a jump back to the start at the very end.
#include <algorithm>

#include "music_instruments.h"
#include "score.h"

namespace {

constexpr int lowest_pitch = 12; // c0, the format's note 1

bool fail(std::string& error, int line, const std::string& message)
{
    error = "line " + std::to_string(line) + ": " + message;
    return false;
}

int note_of_pitch(int pitch)
{
    return pitch - lowest_pitch + 1;
}

bool playable(int pitch)
{
    int note = note_of_pitch(pitch);
    return note >= 1 && note <= xm::highest_note;
}

// Intervals above the root of the chord qualities a score can name.
bool chord_intervals(const std::string& quality, std::vector<int>& out)
{
    const struct {
        const char* name;
        std::vector<int> intervals;
    } qualities[] = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},          {"7", {0, 4, 7, 10}},  {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},   {"6", {0, 4, 7, 9}},       {"m6", {0, 3, 7, 9}},  {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},     {"add9", {0, 4, 7, 14}},   {"dim", {0, 3, 6}},    {"madd9", {0, 3, 7, 14}},
        {"7sus4", {0, 5, 7, 10}},
    };
    for (auto& q : qualities) {
        if (quality == q.name) {
            out = q.intervals;
            return true;
        }
    }
    return false;
}

// The pitches of a chord step, lowest first: "c4+e4+g4" as written, or a chord name such as
// "Am7" voiced within the octave around the part's centre. A chord of more notes than the
// part has voices loses its fifth, then its root; one of fewer notes doubles its root above.
bool chord_pitches(const std::string& step, const score_part& part, std::vector<int>& out)
{
    out.clear();
    if (step.find('+') != std::string::npos) {
        std::size_t at = 0;
        while (at <= step.size()) {
            std::size_t plus = std::min(step.find('+', at), step.size());
            int pitch = 0;
            if (!score_note_pitch(step.substr(at, plus - at), pitch))
                return false;
            out.push_back(pitch);
            at = plus + 1;
        }
        std::sort(out.begin(), out.end());
        return static_cast<int>(out.size()) <= part.voices;
    }
    static const int letters[] = {9, 11, 0, 2, 4, 5, 7}; // A .. G
    if (step.empty() || step[0] < 'A' || step[0] > 'G')
        return false;
    int root = letters[step[0] - 'A'];
    std::size_t at = 1;
    if (at < step.size() && (step[at] == '#' || step[at] == 'b')) {
        root += step[at] == '#' ? 1 : -1;
        ++at;
    }
    std::vector<int> intervals;
    if (!chord_intervals(step.substr(at), intervals))
        return false;
    auto drop = [&](int interval) {
        auto it = std::find(intervals.begin(), intervals.end(), interval);
        if (static_cast<int>(intervals.size()) > part.voices && it != intervals.end())
            intervals.erase(it);
    };
    drop(7);
    drop(0);
    intervals.resize(std::min<std::size_t>(intervals.size(), static_cast<std::size_t>(part.voices)));
    for (int interval : intervals) {
        int pitch = part.around - 6 + ((root + interval - (part.around - 6)) % 12 + 12) % 12;
        out.push_back(pitch);
    }
    std::sort(out.begin(), out.end());
    while (static_cast<int>(out.size()) < part.voices && !out.empty())
        out.push_back(out[out.size() - intervals.size()] + 12);
    return true;
}

struct channel_state {
    bool released = false; // a key-off was written since the last note
    int pitch = -1;        // what the channel plays, when the section has set it
};

class section_writer {
public:
    section_writer(const score& s, const std::vector<int>& first_channel, const std::vector<int>& instrument_index,
                   int channels)
        : score_(s), first_channel_(first_channel), instrument_index_(instrument_index), channels_(channels)
    {
    }

    bool write(const score_section& section, xm::pattern& out, std::string& error)
    {
        int bars = 0;
        for (const score_line& l : section.lines)
            bars = std::max(bars, static_cast<int>(bars_of(section, l.part).size()));
        if (bars == 0)
            return fail(error, section.line, "section '" + section.name + "' has no bars");
        int rows = bars * score_.rows_per_bar;
        if (rows > xm::max_rows)
            return fail(error, section.line, "section '" + section.name + "' is longer than " +
                                                 std::to_string(xm::max_rows / score_.rows_per_bar) + " bars");
        out.rows = rows;
        out.cells.assign(static_cast<std::size_t>(rows * channels_), xm::cell{});
        for (std::size_t p = 0; p < score_.parts.size(); ++p) {
            const score_part& part = score_.parts[p];
            std::vector<const std::vector<std::string>*> written = bars_of(section, part.name);
            if (written.empty())
                continue;
            int line = first_line(section, part.name);
            if (bars % static_cast<int>(written.size()) != 0)
                return fail(error, line, "part '" + part.name + "' has " + std::to_string(written.size()) +
                                             " bars, which do not repeat evenly over the section's " +
                                             std::to_string(bars));
            std::vector<channel_state> states(static_cast<std::size_t>(part.voices));
            for (int bar = 0; bar < bars; ++bar) {
                const std::vector<std::string>& steps = *written[static_cast<std::size_t>(bar) % written.size()];
                int count = static_cast<int>(steps.size());
                if (score_.rows_per_bar % count != 0)
                    return fail(error, line, "a bar of " + std::to_string(count) + " steps does not divide " +
                                                 std::to_string(score_.rows_per_bar) + " rows");
                for (int k = 0; k < count; ++k) {
                    int row = bar * score_.rows_per_bar + k * score_.rows_per_bar / count;
                    if (!write_step(part, static_cast<int>(p), steps[static_cast<std::size_t>(k)], row, states, out,
                                    error, line))
                        return false;
                }
            }
        }
        return true;
    }

private:
    std::vector<const std::vector<std::string>*> bars_of(const score_section& section, const std::string& part) const
    {
        std::vector<const std::vector<std::string>*> bars;
        for (const score_line& l : section.lines) {
            if (l.part == part) {
                for (const auto& bar : l.bars)
                    bars.push_back(&bar);
            }
        }
        return bars;
    }

    static int first_line(const score_section& section, const std::string& part)
    {
        for (const score_line& l : section.lines) {
            if (l.part == part)
                return l.line;
        }
        return section.line;
    }

    xm::cell& at(xm::pattern& p, int row, int channel) const
    {
        return p.cells[static_cast<std::size_t>(row * channels_ + channel)];
    }

    int instrument_number(const std::string& name) const
    {
        for (std::size_t i = 0; i < score_.instruments.size(); ++i) {
            if (score_.instruments[i].name == name)
                return instrument_index_[i];
        }
        return 0;
    }

    static int volume_column(int volume)
    {
        return volume < 0 ? 0 : xm::volume_column_set + volume;
    }

    void play(xm::pattern& out, int row, int channel, int pitch, int instrument, int volume,
              channel_state& state) const
    {
        xm::cell& c = at(out, row, channel);
        c.note = note_of_pitch(pitch);
        c.instrument = instrument;
        c.volume = volume_column(volume);
        state.released = false;
        state.pitch = pitch;
    }

    // A sounding voice of a legato part moves to its new note at once, without starting the
    // note again: a tone portamento as fast as the format allows.
    void glide(xm::pattern& out, int row, int channel, int pitch, channel_state& state) const
    {
        xm::cell& c = at(out, row, channel);
        c.note = note_of_pitch(pitch);
        c.effect = xm::effect_tone_portamento;
        c.parameter = xm::fastest_portamento;
        state.pitch = pitch;
    }

    void release(xm::pattern& out, int row, int channel, channel_state& state) const
    {
        if (state.released)
            return;
        at(out, row, channel).note = xm::note_off;
        state.released = true;
        state.pitch = -1;
    }

    bool write_step(const score_part& part, int index, const std::string& step, int row,
                    std::vector<channel_state>& states, xm::pattern& out, std::string& error, int line) const
    {
        int first = first_channel_[static_cast<std::size_t>(index)];
        if (step == "-")
            return true;
        if (part.kind == part_kind::drums) {
            if (step == ".")
                return true;
            char letter = step.size() == 1 ? step[0] : 0;
            bool accent = letter >= 'A' && letter <= 'Z';
            auto it = part.kit.find(accent ? static_cast<char>(letter - 'A' + 'a') : letter);
            if (it == part.kit.end())
                return fail(error, line, "'" + step + "' is no drum of part '" + part.name + "'");
            play(out, row, first, 60, instrument_number(it->second), accent ? xm::max_volume : part.volume,
                 states[0]);
            return true;
        }
        if (step == ".") {
            for (int v = 0; v < part.voices; ++v)
                release(out, row, first + v, states[static_cast<std::size_t>(v)]);
            return true;
        }
        int instrument = instrument_number(part.instrument);
        if (part.kind == part_kind::melody) {
            int pitch = 0;
            if (!score_note_pitch(step, pitch) || !playable(pitch))
                return fail(error, line, "'" + step + "' is no playable note");
            play(out, row, first, pitch, instrument, part.volume, states[0]);
            return true;
        }
        std::vector<int> pitches;
        if (!chord_pitches(step, part, pitches))
            return fail(error, line, "'" + step + "' is no chord this part can play");
        for (int pitch : pitches) {
            if (!playable(pitch))
                return fail(error, line, "chord '" + step + "' reaches beyond the playable notes");
        }
        // Voices go to the chord's notes lowest first; a legato part keeps the voices that
        // already sound one of the new notes and gives the others what is left, in order.
        std::vector<int> wanted(static_cast<std::size_t>(part.voices), -1);
        std::vector<int> left = pitches;
        if (part.legato) {
            for (int v = 0; v < part.voices; ++v) {
                auto kept = std::find(left.begin(), left.end(), states[static_cast<std::size_t>(v)].pitch);
                if (states[static_cast<std::size_t>(v)].pitch >= 0 && kept != left.end()) {
                    wanted[static_cast<std::size_t>(v)] = *kept;
                    left.erase(kept);
                }
            }
        }
        std::size_t next = 0;
        for (int v = 0; v < part.voices; ++v) {
            auto& state = states[static_cast<std::size_t>(v)];
            if (wanted[static_cast<std::size_t>(v)] >= 0)
                continue; // held
            if (next < left.size() && part.legato && state.pitch >= 0)
                glide(out, row, first + v, left[next++], state);
            else if (next < left.size())
                play(out, row, first + v, left[next++], instrument, part.volume, state);
            else
                release(out, row, first + v, state);
        }
        return true;
    }

    const score& score_;
    const std::vector<int>& first_channel_;
    const std::vector<int>& instrument_index_;
    int channels_;
};

// A fade over one row: the effect slides down 15 and the volume column 1 on each tick but the
// first, so that a note at full volume (64) is silent after four ticks.
constexpr int effect_volume_slide = 0x0A;
constexpr int slide_down_fastest = 0x0F;
constexpr int volume_column_slide_down = 0x60;

bool same_cells(const xm::pattern& a, const xm::pattern& b)
{
    if (a.rows != b.rows)
        return false;
    for (std::size_t i = 0; i < a.cells.size(); ++i) {
        const xm::cell &x = a.cells[i], &y = b.cells[i];
        if (x.note != y.note || x.instrument != y.instrument || x.volume != y.volume || x.effect != y.effect ||
            x.parameter != y.parameter)
            return false;
    }
    return true;
}

// Whether a note of the instrument rises from a low level: its start then does not cover the
// end of the note before it, which must fade instead of stopping.
bool starts_softly(const xm::module& m, int instrument)
{
    const xm::envelope& e = m.instruments[static_cast<std::size_t>(instrument - 1)].volume;
    return !e.points.empty() && e.points[0].value < xm::max_volume / 2;
}

// Lays the sections out in the song's order. A new note on a channel whose note still sounds
// ends that note at once, and the mixer, which does not ramp, clicks. A struck note covers
// that; before a note that rises softly, the sounding note fades out over the row before it
// (unless it began on that row). Whether a channel sounds at the top
// of a section depends on the section before it, so each position gets its own copy of its
// section; equal copies share one pattern. The song's state at its end is the state its
// start is reached in when it loops. A held note (of an instrument that sustains until it is
// released) that sounds on through a whole section without its part playing there is a
// mistake in the score: it would sound for as long as the section lasts.
bool lay_out(xm::module& m, const std::vector<xm::pattern>& sections, const std::vector<int>& song, const score& s,
             const std::vector<const score_part*>& channel_parts, std::string& error)
{
    int channels = m.channels;
    std::size_t positions = song.size();
    std::vector<xm::pattern> placed(positions);
    for (std::size_t p = 0; p < positions; ++p)
        placed[p] = sections[static_cast<std::size_t>(song[p])];
    auto fade = [&](std::size_t position, int row, int channel) {
        xm::cell& c = placed[position].cells[static_cast<std::size_t>(row * channels + channel)];
        if (c.note == 0 && c.volume == 0 && c.effect == 0 && c.parameter == 0) {
            c.effect = effect_volume_slide;
            c.parameter = slide_down_fastest;
            c.volume = volume_column_slide_down + 1;
        }
    };
    // Per channel: the instrument whose note sounds (1-based), or 0.
    std::vector<int> sounding(static_cast<std::size_t>(channels), 0);
    for (int lap = 0; lap < 2; ++lap) {
        for (std::size_t p = 0; p < positions; ++p) {
            const xm::pattern& pattern = sections[static_cast<std::size_t>(song[p])];
            for (int channel = 0; channel < channels; ++channel) {
                int& instrument = sounding[static_cast<std::size_t>(channel)];
                bool played = false;
                for (int row = 0; row < pattern.rows; ++row) {
                    const xm::cell& c = pattern.cells[static_cast<std::size_t>(row * channels + channel)];
                    bool moves = c.effect == xm::effect_tone_portamento;
                    // A legato chord voice still sounding where a section starts moves on
                    // as it does inside a section (not at the song's start: the first time
                    // through, nothing sounds there).
                    if (lap == 1 && row == 0 && p > 0 && !moves && c.note >= 1 && c.note <= xm::highest_note &&
                        channel_parts[static_cast<std::size_t>(channel)]->legato && instrument == c.instrument) {
                        xm::cell& moved = placed[p].cells[static_cast<std::size_t>(channel)];
                        moved.instrument = 0;
                        moved.effect = xm::effect_tone_portamento;
                        moved.parameter = xm::fastest_portamento;
                        moves = true;
                    }
                    if (c.note >= 1 && c.note <= xm::highest_note && !moves) {
                        if (instrument != 0 && lap == 1 && starts_softly(m, c.instrument)) {
                            std::size_t before = (p + positions - 1) % positions;
                            if (row > 0)
                                fade(p, row - 1, channel);
                            else
                                fade(before, placed[before].rows - 1, channel);
                        }
                        instrument = c.instrument;
                    } else if (c.note == xm::note_off) {
                        instrument = 0;
                    }
                    played = played || c.note != 0;
                }
                bool held = instrument != 0 && m.instruments[static_cast<std::size_t>(instrument - 1)].volume.sustain >= 0;
                if (lap == 1 && held && !played) {
                    error = "part '" + channel_parts[static_cast<std::size_t>(channel)]->name + "' holds a note through section '" +
                            s.sections[static_cast<std::size_t>(song[p])].name + "': release it with '.' before";
                    return false;
                }
            }
        }
    }
    for (const xm::pattern& pattern : placed) {
        auto same = std::find_if(m.patterns.begin(), m.patterns.end(),
                                 [&](const xm::pattern& other) { return same_cells(pattern, other); });
        m.order.push_back(static_cast<int>(same - m.patterns.begin()));
        if (same == m.patterns.end())
            m.patterns.push_back(pattern);
    }
    return true;
}

// The last row of the song jumps back to its first position. The pattern that ends the song
// gets a copy of its own when it also plays earlier, so the jump does not cut the song short.
bool add_loop_jump(xm::module& m, std::string& error)
{
    int last = m.order.back();
    if (std::count(m.order.begin(), m.order.end(), last) > 1) {
        m.patterns.push_back(m.patterns[static_cast<std::size_t>(last)]);
        last = static_cast<int>(m.patterns.size()) - 1;
        m.order.back() = last;
    }
    xm::pattern& p = m.patterns[static_cast<std::size_t>(last)];
    for (int channel = 0; channel < m.channels; ++channel) {
        xm::cell& c = p.cells[static_cast<std::size_t>((p.rows - 1) * m.channels + channel)];
        if (c.effect == 0 && c.parameter == 0) {
            c.effect = xm::effect_position_jump;
            c.parameter = 0;
            return true;
        }
    }
    error = "the last row has no free effect for the jump back to the start";
    return false;
}

} // namespace

bool arrange_score(const score& s, int max_channels, xm::module& out, std::string& error)
{
    out = xm::module{};
    out.name = s.title;
    out.speed = s.speed;
    out.tempo = s.tempo;

    std::vector<int> instrument_index;
    for (const score_instrument& i : s.instruments) {
        xm::instrument made;
        if (!make_music_instrument(i.sound, made)) {
            error = "no sound '" + i.sound + "' for instrument '" + i.name + "'";
            return false;
        }
        made.name = i.name;
        made.wave.volume = i.volume;
        made.wave.panning = i.pan;
        out.instruments.push_back(made);
        instrument_index.push_back(static_cast<int>(out.instruments.size()));
    }

    std::vector<int> first_channel;
    int channels = 0;
    for (const score_part& p : s.parts) {
        first_channel.push_back(channels);
        channels += p.voices;
    }
    if (channels < 1 || channels > max_channels) {
        error = "the parts need " + std::to_string(channels) + " channels; at most " +
                std::to_string(max_channels) + " are allowed";
        return false;
    }
    out.channels = channels;

    section_writer writer(s, first_channel, instrument_index, channels);
    std::vector<xm::pattern> sections;
    for (const score_section& section : s.sections) {
        xm::pattern p;
        if (!writer.write(section, p, error))
            return false;
        sections.push_back(p);
    }
    std::vector<int> song;
    for (const std::string& name : s.song) {
        auto it = std::find_if(s.sections.begin(), s.sections.end(),
                               [&](const score_section& section) { return section.name == name; });
        if (it == s.sections.end()) {
            error = "the song names no section '" + name + "'";
            return false;
        }
        song.push_back(static_cast<int>(it - s.sections.begin()));
    }
    // One pattern may be added for the jump back to the start.
    if (static_cast<int>(song.size()) > xm::max_order || static_cast<int>(song.size()) > xm::max_rows - 1) {
        error = "the song is too long";
        return false;
    }
    std::vector<const score_part*> channel_parts;
    for (const score_part& p : s.parts)
        channel_parts.insert(channel_parts.end(), static_cast<std::size_t>(p.voices), &p);
    return lay_out(out, sections, song, s, channel_parts, error) && add_loop_jump(out, error);
}
