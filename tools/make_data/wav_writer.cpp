/*
 * Serializes samples into a complete WAV file in memory: a RIFF header, a 16-byte format chunk for
 * 16-bit mono PCM at sample_rate, then a data chunk, with every number little-endian.
 */
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

void put_u32(byte_buffer& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_u16(byte_buffer& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_tag(byte_buffer& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

} // namespace

byte_buffer encode_wav(const sound_samples& samples)
{
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    byte_buffer out;
    put_tag(out, "RIFF");
    // The RIFF size counts everything after this field: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data chunk header, hence 36.
    put_u32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1); // PCM
    put_u16(out, 1); // mono
    put_u32(out, sample_rate);
    put_u32(out, sample_rate * 2);
    put_u16(out, 2);  // block alignment
    put_u16(out, 16); // bits per sample
    put_tag(out, "data");
    put_u32(out, data_bytes);
    for (double s : samples) {
        // The sample is scaled and then rounded, so 0.5 becomes 16384 and -2 clamps to -32767.
        long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        put_u16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return out;
}
