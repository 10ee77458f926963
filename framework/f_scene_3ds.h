#pragma once

#include <cstdint>

#include "f_scene.h"

// A scene read from a file in the 3DS chunk format (little-endian). The whole file is
// taken into memory; known chunks are read, all others skipped by their length. Reads
// never leave the buffer: a value that does not end within the buffer reads 0. A file
// shorter than the chunks it reads claim, or a list longer than its chunk, is rejected, so
// that no value is made up.
class f_scene_3ds : public f_scene {
public:
    f_scene_3ds();
    ~f_scene_3ds() override;

    // 0; the resource layer's code; 103 without memory for the file; 107 when the file is
    // not a 3DS scene or is damaged (cut short, a list running past its chunk, faces naming
    // missing vertices, material groups naming a missing material or face, more than 65536
    // vertices after the smoothing split).
    int load(const char* file_name) override;
    void reset() override;

    // Receives the reader's diagnostic texts; the default discards them.
    static void (*trace_hook)(const char* text);

private:
    struct chunk {
        std::uint16_t id = 0;
        std::uint32_t length = 0;
        long long data_start = 0;
        long long end = 0;
        // A length below the header's own size would move a walk backwards.
        bool sane() const { return length >= 6; }
    };

    bool read_scene();
    void read_material(const chunk& parent);
    void read_map(const chunk& parent, f_material_map& map);
    bool read_mesh(const chunk& parent);
    bool read_face_list(const chunk& parent, f_mesh& mesh);
    void read_light(const chunk& parent);
    void read_camera(const chunk& parent);
    f_colour3 read_colour(const chunk& c);
    f_colour3 read_colour_property();
    // A percentage sub-chunk (a signed hundredths short or a float; 0 for any other kind);
    // leaves the position at the sub-chunk's end.
    float read_percentage_property();

    // Reading primitives over the buffer.
    bool take(int size);
    // Whether the chunk ends within the file (a diagnostic when not).
    bool within_file(const chunk& c);
    // Whether count records of record bytes from the current position end within c and the file.
    bool list_fits(const chunk& c, long long count, int record);
    // Reads a list's 16-bit count; false when the count or the list does not fit in c.
    bool read_list_count(const chunk& c, int record, int* count);
    std::uint8_t read_byte();
    std::uint16_t read_u16();
    std::uint32_t read_u32();
    float read_float();
    // A signed short in hundredths.
    float read_percent();
    f_vec3 read_vec3();
    void read_string(char* target, int max_length);
    void seek(long long position);
    long long tell() const { return position_; }
    chunk read_header();
    bool find_chunk(std::uint16_t id, const chunk& parent, chunk* found);
    // Reads the header of the first sub-chunk at the current position; false when the walk
    // ends (the sub-chunk does not fit in parent).
    bool first_sub_chunk(const chunk& parent, chunk* sub);
    // Skips sub to its end and reads the next one; false when the walk ends.
    bool next_sub_chunk(const chunk& parent, const chunk& sub, chunk* next);

    char name_buffer_[100] = {};
    std::uint8_t* bytes_ = nullptr;
    long long size_ = 0;
    long long position_ = 0;
};
