/*
 * chunk_writer builds a byte string of nested chunks, each a 16-bit id and a 32-bit length that
 * counts its own six-byte header plus everything inside it. begin saves the chunk's start on the
 * open_ stack and writes a zero length; end pops that start and patches in the real length. Every
 * begin must be matched by an end, and whatever is written between them lands in that chunk. write
 * uses the free functions to lay a scene out as a main chunk holding a version chunk, an editor
 * section with materials, meshes and cameras, and an empty keyframer section.
 */
#include "model3ds_writer.h"

#include <cstring>

namespace model3ds {

void chunk_writer::begin(std::uint16_t id)
{
    open_.push_back(bytes_.size());
    u16(id);
    u32(0);
}

void chunk_writer::end()
{
    std::size_t start = open_.back();
    open_.pop_back();
    // The length includes the header, so a float_chunk comes to 6 + 4 = 10 bytes.
    std::uint32_t length = static_cast<std::uint32_t>(bytes_.size() - start);
    // The patch goes into the four bytes after the 2-byte id, least significant first.
    for (int i = 0; i < 4; ++i)
        bytes_[start + 2 + i] = static_cast<char>(length >> (8 * i));
}

void chunk_writer::u8(std::uint8_t v)
{
    bytes_.push_back(static_cast<char>(v));
}

void chunk_writer::u16(std::uint16_t v)
{
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
}

void chunk_writer::u32(std::uint32_t v)
{
    u16(static_cast<std::uint16_t>(v));
    u16(static_cast<std::uint16_t>(v >> 16));
}

void chunk_writer::f32(float v)
{
    std::uint32_t bits;
    // The float's bit pattern is copied out so it can be written in the same byte order as the
    // integers.
    std::memcpy(&bits, &v, sizeof bits);
    u32(bits);
}

void chunk_writer::str(const std::string& s)
{
    bytes_ += s;
    bytes_.push_back('\0');
}

void chunk_writer::raw(const std::string& bytes)
{
    bytes_ += bytes;
}

void chunk_writer::float_chunk(std::uint16_t id, float v)
{
    begin(id);
    f32(v);
    end();
}

void chunk_writer::percent_chunk(std::uint16_t id, std::int16_t percent)
{
    begin(id);
    // The value sits in a nested 0x0030 sub-chunk as a 16-bit integer, so the outer chunk is 6 + 6
    // + 2 = 14 bytes.
    begin(0x0030);
    u16(static_cast<std::uint16_t>(percent));
    end();
    end();
}

void chunk_writer::colour_chunk(std::uint16_t id, float r, float g, float b)
{
    begin(id);
    // The inner 0x0010 chunk holds three floats (18 bytes), so the outer chunk is 24 bytes.
    begin(0x0010);
    f32(r);
    f32(g);
    f32(b);
    end();
    end();
}

void write_material(chunk_writer& w, const material& m)
{
    w.begin(0xAFFF);
    w.begin(0xA000);
    w.str(m.name);
    w.end();
    w.colour_chunk(0xA010, m.ambient.r, m.ambient.g, m.ambient.b);
    w.colour_chunk(0xA020, m.diffuse.r, m.diffuse.g, m.diffuse.b);
    w.colour_chunk(0xA030, m.specular.r, m.specular.g, m.specular.b);
    // The texture map chunk is written only when a texture name is given.
    if (!m.texture.empty()) {
        w.begin(0xA200);
        w.begin(0x0030);
        w.u16(static_cast<std::uint16_t>(m.texture_percent));
        w.end();
        w.begin(0xA300);
        w.str(m.texture);
        w.end();
        w.end();
    }
    w.end();
}

void write_mesh(chunk_writer& w, const mesh& m)
{
    w.begin(0x4000);
    w.str(m.name);
    w.begin(0x4100);
    w.begin(0x4110);
    // Counts and vertex indices are 16-bit fields here.
    w.u16(static_cast<std::uint16_t>(m.vertex_count()));
    for (float v : m.vertices)
        w.f32(v);
    w.end();
    if (!m.texture_coordinates.empty()) {
        w.begin(0x4140);
        w.u16(static_cast<std::uint16_t>(m.texture_coordinates.size() / 2));
        for (float v : m.texture_coordinates)
            w.f32(v);
        w.end();
    }
    w.begin(0x4120);
    w.u16(static_cast<std::uint16_t>(m.face_count()));
    // Each face is written as three indices plus a flags word; the bound stops at the last
    // complete triple.
    for (std::size_t j = 0; j + 2 < m.faces.size(); j += 3) {
        w.u16(m.faces[j]);
        w.u16(m.faces[j + 1]);
        w.u16(m.faces[j + 2]);
        w.u16(7);
    }
    // One sub-chunk per group: the material's name, then the indices of the faces that use it.
    for (const material_group& g : m.groups) {
        w.begin(0x4130);
        w.str(g.material);
        w.u16(static_cast<std::uint16_t>(g.faces.size()));
        for (std::uint16_t f : g.faces)
            w.u16(f);
        w.end();
    }
    // One 32-bit value per entry of m.smoothing, written in order.
    if (!m.smoothing.empty()) {
        w.begin(0x4150);
        for (std::uint32_t s : m.smoothing)
            w.u32(s);
        w.end();
    }
    // These three ends close the face list, the triangle mesh and the named object, in the reverse
    // of their opening order.
    w.end();
    w.end();
    w.end();
}

void write_camera(chunk_writer& w, const camera& c)
{
    w.begin(0x4000);
    w.str(c.name);
    // The position values, then the target values, then bank and lens, all as floats.
    w.begin(0x4700);
    for (float v : c.position)
        w.f32(v);
    for (float v : c.target)
        w.f32(v);
    w.f32(c.bank);
    w.f32(c.lens);
    w.end();
    w.end();
}

std::string write(const scene& s)
{
    chunk_writer w;
    w.begin(0x4D4D);
    w.begin(0x0002);
    // The same version number, 3, goes into both the file version chunk and the mesh version chunk
    // below.
    w.u32(3);
    w.end();
    w.begin(0x3D3D);
    w.begin(0x3D3E);
    w.u32(3);
    w.end();
    for (const material& m : s.materials)
        write_material(w, m);
    for (const mesh& m : s.meshes)
        write_mesh(w, m);
    for (const camera& c : s.cameras)
        write_camera(w, c);
    // This closes the editor section, which must end before the keyframer section opens.
    w.end();
    // An empty keyframer section, as files made by modellers end: a reader that never takes
    // a value ending at the file's last byte still reads the whole editor section.
    w.begin(0xB000);
    w.end();
    // This closes the main chunk, so its length covers the whole file.
    w.end();
    return w.bytes();
}

} // namespace model3ds
