#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Writes files in the 3DS chunk format: a chunk builder for hand-made (also damaged) files,
// and a scene description that becomes a whole file. Used by tests and the data generator.
namespace model3ds {

// Builds nested chunks; end() patches the length of the chunk begun last.
class chunk_writer {
public:
    void begin(std::uint16_t id);
    void end();
    void u8(std::uint8_t v);
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void f32(float v);
    // The characters and a terminating zero byte.
    void str(const std::string& s);
    void raw(const std::string& bytes);
    // A whole chunk holding one float, one signed 16-bit percentage, a colour and so on.
    void float_chunk(std::uint16_t id, float v);
    void percent_chunk(std::uint16_t id, std::int16_t percent);
    void colour_chunk(std::uint16_t id, float r, float g, float b);

    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    std::vector<std::size_t> open_;
};

struct colour {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

struct material {
    material() = default;
    material(std::string name_, std::string texture_ = "") : name(std::move(name_)), texture(std::move(texture_)) {}

    std::string name;
    colour ambient;
    colour diffuse{1.0f, 1.0f, 1.0f};
    colour specular;
    // Empty: no texture map.
    std::string texture;
    std::int16_t texture_percent = 100;
};

struct material_group {
    std::string material;
    std::vector<std::uint16_t> faces;
};

struct mesh {
    std::string name;
    std::vector<float> vertices;            // x, y, z per vertex
    std::vector<float> texture_coordinates; // u, v per vertex; empty: none written
    std::vector<std::uint16_t> faces;       // a, b, c per face
    std::vector<std::uint32_t> smoothing;   // one per face; empty: no smoothing chunk
    std::vector<material_group> groups;

    int vertex_count() const { return static_cast<int>(vertices.size() / 3); }
    int face_count() const { return static_cast<int>(faces.size() / 3); }
};

struct camera {
    std::string name;
    float position[3] = {0, 0, 0};
    float target[3] = {0, 0, 0};
    float bank = 0.0f;
    float lens = 50.0f;
};

struct scene {
    std::vector<material> materials;
    std::vector<mesh> meshes;
    std::vector<camera> cameras;
};

// The chunks of one material (0xAFFF), one named mesh and one named camera (0x4000).
void write_material(chunk_writer& w, const material& m);
void write_mesh(chunk_writer& w, const mesh& m);
void write_camera(chunk_writer& w, const camera& c);

// A whole file: 0x4D4D holding the version, 0x3D3D with materials then objects, and an
// empty keyframer chunk 0xB000 last.
std::string write(const scene& s);

} // namespace model3ds
