/*
 * Turns an xm::module into the extended tracker file layout. It writes a fixed header whose order
 * table is always padded to max_order entries, then every pattern in packed form in the order of
 * m.patterns, then every instrument. Each instrument is followed by its single sample header and
 * delta-coded sample data. All multi-byte values go out little-endian through put16 and put32,
 * which are built on put8. encode checks the module only with asserts.
 */
#include "xm_writer.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace xm {

namespace {

// 276 = the 4-byte size field, eight 16-bit fields (order length through tempo) and the 256-byte
// order table.
constexpr int header_size = 276; // from the size field to the end of the order table
constexpr int pattern_header_size = 9;
// Only 241 bytes of this header carry fields; put_instrument pads the rest with zeros.
constexpr int instrument_header_size = 263;
constexpr int sample_header_size = 40;
constexpr int keymap_notes = 96;
constexpr int format_version = 0x0104;
constexpr int linear_frequencies = 1;
constexpr int loop_forward = 1;
constexpr int sixteen_bit = 0x10;
// Bit flags combined by envelope_flags into one flags byte.
constexpr int envelope_on = 1, envelope_sustain = 2, envelope_loop = 4;

void put8(byte_buffer& out, int v)
{
    out.push_back(static_cast<std::uint8_t>(v));
}

void put16(byte_buffer& out, int v)
{
    put8(out, v & 0xFF);
    put8(out, v >> 8 & 0xFF);
}

void put32(byte_buffer& out, std::uint32_t v)
{
    put16(out, static_cast<int>(v & 0xFFFF));
    put16(out, static_cast<int>(v >> 16));
}

// A fixed-width text field, padded with zeros (or spaces where the format wants them).
void put_text(byte_buffer& out, const std::string& text, std::size_t width, char pad = '\0')
{
    // Longer text is cut at width, and text that fills the field gets no terminator.
    for (std::size_t i = 0; i < width; ++i)
        out.push_back(static_cast<std::uint8_t>(i < text.size() ? text[i] : pad));
}

void put_header(byte_buffer& out, const module& m)
{
    put_text(out, "Extended Module: ", 17);
    put_text(out, m.name, 20);
    put8(out, 0x1A);
    put_text(out, "make_data", 20, ' ');
    put16(out, format_version);
    put32(out, header_size);
    // The song length; the order table that follows always takes max_order bytes whatever this
    // says.
    put16(out, static_cast<int>(m.order.size()));
    put16(out, m.restart);
    put16(out, m.channels);
    put16(out, static_cast<int>(m.patterns.size()));
    put16(out, static_cast<int>(m.instruments.size()));
    put16(out, linear_frequencies);
    put16(out, m.speed);
    put16(out, m.tempo);
    for (int i = 0; i < max_order; ++i)
        put8(out, i < static_cast<int>(m.order.size()) ? m.order[i] : 0);
}

// Each cell is either all five bytes, or a byte whose high bit is set and whose low bits
// say which of the five follow.
void put_pattern(byte_buffer& out, const pattern& p, [[maybe_unused]] int channels)
{
    assert(p.rows >= 1 && p.rows <= max_rows);
    assert(static_cast<int>(p.cells.size()) == p.rows * channels);
    byte_buffer packed;
    for (const cell& c : p.cells) {
        assert(c.note >= 0 && c.note <= note_off);
        // A field whose value is 0 counts as absent, so it is left out of the packed cell.
        bool has[5] = {c.note != 0, c.instrument != 0, c.volume != 0, c.effect != 0, c.parameter != 0};
        int values[5] = {c.note, c.instrument, c.volume, c.effect, c.parameter};
        // With all five present the plain form takes 5 bytes, one fewer than a mask byte plus five
        // values.
        if (std::all_of(has, has + 5, [](bool b) { return b; })) {
            for (int v : values)
                put8(packed, v);
            continue;
        }
        // For example, a cell with only a note becomes 0x81 followed by the note, and an empty
        // cell becomes the single byte 0x80.
        int mask = 0x80;
        for (int i = 0; i < 5; ++i)
            mask |= has[i] ? 1 << i : 0;
        put8(packed, mask);
        for (int i = 0; i < 5; ++i) {
            if (has[i])
                put8(packed, values[i]);
        }
    }
    // The packed length is stored in a 16-bit field.
    assert(packed.size() <= 0xFFFF);
    // 9 = this 4-byte length, the packing byte and the two 16-bit fields after it.
    put32(out, pattern_header_size);
    put8(out, 0); // packing type
    put16(out, p.rows);
    put16(out, static_cast<int>(packed.size()));
    out.insert(out.end(), packed.begin(), packed.end());
}

void put_envelope_points(byte_buffer& out, const envelope& e)
{
    assert(static_cast<int>(e.points.size()) <= max_envelope_points);
    // Every envelope takes all 12 point slots (48 bytes); unused slots are zero.
    for (int i = 0; i < max_envelope_points; ++i) {
        bool used = i < static_cast<int>(e.points.size());
        put16(out, used ? e.points[i].tick : 0);
        put16(out, used ? e.points[i].value : 0);
    }
}

int envelope_flags(const envelope& e)
{
    if (e.points.empty())
        return 0;
    // The sustain and loop bits say whether the point indices written by put_instrument apply.
    return envelope_on | (e.sustain >= 0 ? envelope_sustain : 0) | (e.loop_start >= 0 ? envelope_loop : 0);
}

void put_instrument(byte_buffer& out, const instrument& in)
{
    const sample& s = in.wave;
    assert(s.loop_start >= 0 && s.loop_length >= 0);
    assert(s.loop_start + s.loop_length <= static_cast<int>(s.frames.size()));
    std::size_t start = out.size();
    put32(out, instrument_header_size);
    put_text(out, in.name, 22);
    put8(out, 0); // type
    put16(out, 1); // samples
    put32(out, sample_header_size);
    // 96 notes, each mapped to sample index 0.
    for (int i = 0; i < keymap_notes; ++i)
        put8(out, 0); // every note plays the one sample
    put_envelope_points(out, in.volume);
    put_envelope_points(out, envelope{}); // panning
    put8(out, static_cast<int>(in.volume.points.size()));
    put8(out, 0);
    // An index of -1 is written as 0; envelope_flags then leaves the matching bit clear.
    put8(out, std::max(in.volume.sustain, 0));
    put8(out, std::max(in.volume.loop_start, 0));
    put8(out, std::max(in.volume.loop_end, 0));
    put8(out, 0); // panning sustain, loop start, loop end
    put8(out, 0);
    put8(out, 0);
    put8(out, envelope_flags(in.volume));
    put8(out, 0);
    put8(out, in.vibrato_type);
    put8(out, in.vibrato_sweep);
    put8(out, in.vibrato_depth);
    put8(out, in.vibrato_rate);
    put16(out, in.fadeout);
    // The reserved bytes run up to the instrument_header_size counted from start.
    while (out.size() < start + instrument_header_size)
        put8(out, 0); // reserved

    const std::uint32_t bytes_per_frame = 2;
    // Lengths and loop bounds are in bytes, 2 per 16-bit frame.
    put32(out, static_cast<std::uint32_t>(s.frames.size()) * bytes_per_frame);
    put32(out, static_cast<std::uint32_t>(s.loop_start) * bytes_per_frame);
    put32(out, static_cast<std::uint32_t>(s.loop_length) * bytes_per_frame);
    put8(out, s.volume);
    put8(out, s.finetune);
    // The loop bit is set only when loop_length is positive.
    put8(out, sixteen_bit | (s.loop_length > 0 ? loop_forward : 0));
    put8(out, s.panning);
    put8(out, s.relative_note);
    put8(out, 0); // reserved
    put_text(out, s.name, 22);

    // Sample data as differences from the previous frame, wrapping at 16 bits.
    std::int16_t previous = 0;
    for (std::int16_t v : s.frames) {
        // For example, frames 100, 90 give 100 and 0xFFF6. Going from 32767 to -32768 gives
        // -65535, which casts to 1, and a reader adding it back wraps to -32768.
        put16(out, static_cast<std::uint16_t>(v - previous));
        previous = v;
    }
}

} // namespace

byte_buffer encode(const module& m)
{
    // These checks vanish in builds without assertions, and then the module is written as it is.
    assert(m.channels >= 1 && m.channels <= max_channels);
    assert(!m.order.empty() && static_cast<int>(m.order.size()) <= max_order);
    assert(std::all_of(m.order.begin(), m.order.end(),
                       [&](int p) { return p >= 0 && p < static_cast<int>(m.patterns.size()); }));
    byte_buffer out;
    put_header(out, m);
    for (const pattern& p : m.patterns)
        put_pattern(out, p, m.channels);
    for (const instrument& in : m.instruments)
        put_instrument(out, in);
    return out;
}

} // namespace xm
