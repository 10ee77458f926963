/*
 * Loads a chunked little-endian model file into the scene. load copies the whole resource into
 * bytes_ and then read_scene walks it. Each chunk header is a 16-bit id and a 32-bit length, and
 * find_chunk, first_sub_chunk and next_sub_chunk move position_ from chunk to chunk. Materials are
 * read in one pass over the editor chunk, and objects in a second pass, because face lists look up
 * materials by name. Reads past the end yield zero instead of failing, so damage is caught by the
 * structural checks, which make load return result_damaged with an empty scene.
 */
#include "f_scene_3ds.h"

#include <cstring>
#include <new>

#include "f_resource.h"

namespace {

// This is the default trace_hook, so trace messages are dropped unless another function is
// installed.
void discard(const char*)
{
}

// Maps a colour byte to a float, so a byte of 255 gives about 1.0.
constexpr float byte_colour_scale = 0.003921569f;

} // namespace

void (*f_scene_3ds::trace_hook)(const char* text) = discard;

f_scene_3ds::f_scene_3ds() = default;

f_scene_3ds::~f_scene_3ds()
{
    // bytes_ is normally null by now, because load frees the buffer before it returns.
    delete[] bytes_;
}

void f_scene_3ds::reset()
{
    f_scene::reset();
    // name_buffer_ carries the current object's name from read_scene to read_mesh, read_light and
    // read_camera.
    name_buffer_[0] = '\0';
}

int f_scene_3ds::load(const char* file_name)
{
    f_resource file;
    int result = file.open(file_name, resource_mode_read);
    if (result != result_ok)
        return result;
    int size = file.size();
    // A negative size from the resource is treated as an empty file.
    if (size < 0)
        size = 0;
    // Allocates one byte more than the data, and the () zero-fills it. With std::nothrow a failed
    // allocation comes back as null instead of throwing.
    bytes_ = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size) + 1]();
    if (bytes_ == nullptr) {
        file.close();
        return result_out_of_memory;
    }
    // An empty file has nothing to read and is judged by its (missing) contents.
    if (size > 0) {
        result = file.read(bytes_, size);
        if (result != result_ok) {
            delete[] bytes_;
            bytes_ = nullptr;
            file.close();
            return result;
        }
    }
    file.close();
    // From here on, size_ bounds every read_* call through take.
    size_ = size;
    position_ = 0;

    // Clears whatever an earlier load left before the new contents are added.
    reset();
    bool read = read_scene();
    // The buffer is freed whether or not parsing succeeded. The scene keeps only what was copied
    // out of it.
    delete[] bytes_;
    bytes_ = nullptr;
    size_ = 0;
    position_ = 0;
    if (!read) {
        // A partly read scene is cleared. The texture counter is untouched, because it moves only
        // in read_scene's last step.
        reset();
        return result_damaged;
    }
    return result_ok;
}

bool f_scene_3ds::read_scene()
{
    chunk main = read_header();
    // The root chunk id must match before any length in the file is used.
    if (main.id != 0x4D4D) {
        trace_hook("f_scene_3ds::Read3DS - wrong file format");
        return false;
    }
    // A length is used only once its chunk's end has been checked to lie inside the data.
    if (!within_file(main))
        return false;
    chunk editor;
    // find_chunk starts at position_, which read_header left at the root's data.
    if (!find_chunk(0x3D3D, main, &editor) || !within_file(editor))
        return false;

    chunk c;
    // Both passes restart at the editor data. Materials go first because read_face_list finds them
    // by name and fails on any it cannot find.
    seek(editor.data_start);
    while (find_chunk(0xAFFF, editor, &c)) {
        if (!within_file(c))
            return false;
        read_material(c);
        // Seeking to the chunk's end skips anything read_material left unread.
        seek(c.end);
    }

    seek(editor.data_start);
    while (find_chunk(0x4000, editor, &c)) {
        if (!within_file(c))
            return false;
        // The object's name comes before its single child chunk. Up to 98 bytes are consumed and
        // up to 97 characters kept.
        read_string(name_buffer_, 98);
        chunk object = read_header();
        // Only the object kinds that are read must fit in the file. Any other kind is skipped by
        // the seek to c.end.
        bool known = object.id == 0x4100 || object.id == 0x4600 || object.id == 0x4700;
        if (known && !within_file(object))
            return false;
        switch (object.id) {
        case 0x4100:
            if (!read_mesh(object))
                return false;
            break;
        case 0x4600: read_light(object); break;
        case 0x4700: read_camera(object); break;
        default: break;
        }
        seek(c.end);
    }

    // Normals are computed only after every object is read. One failure fails the whole load.
    for (auto& mesh : meshes_) {
        if (!mesh->compute_normals())
            return false;
    }

    position_ = 0;
    name_buffer_[0] = '\0';
    // Bounds and texture names are set last, so a failed load never advances the shared counter.
    compute_bounds();
    assign_texture_names();
    return true;
}

void f_scene_3ds::read_material(const chunk& parent)
{
    auto material = std::make_unique<f_material>();
    seek(parent.data_start);
    chunk sub;
    bool more = first_sub_chunk(parent, &sub);
    while (more) {
        seek(sub.data_start);
        switch (sub.id) {
        case 0xA000: {
            char name[30];
            // Keeps up to 28 characters while consuming up to 29 bytes.
            read_string(name, 29);
            material->set_name(name);
            break;
        }
        case 0xA010: material->set_ambient(read_colour_property()); break;
        case 0xA020: material->set_diffuse(read_colour_property()); break;
        case 0xA030: material->set_specular(read_colour_property()); break;
        case 0xA040: material->set_shininess(read_percentage_property()); break;
        case 0xA050: material->set_transparency(read_percentage_property()); break;
        case 0xA100: {
            std::uint16_t shading = read_u16();
            // Shading values above 4 are ignored, and the material keeps whatever it had.
            if (shading <= 4)
                material->set_shading(shading);
            break;
        }
        case 0xA085: material->set_shading(0); break;
        case 0xA200: read_map(sub, material->map(map_texture)); break;
        case 0xA33A: read_map(sub, material->map(map_texture2)); break;
        case 0xA210: read_map(sub, material->map(map_opacity)); break;
        case 0xA230: read_map(sub, material->map(map_bump)); break;
        case 0xA204: read_map(sub, material->map(map_specular)); break;
        case 0xA220: {
            f_material_map& map = material->map(map_reflection);
            map.amount = read_percentage_property();
            chunk name = read_header();
            // If the name chunk is missing, the return skips the push_back, so the whole material
            // is dropped.
            if (name.id != 0xA300) {
                trace_hook("f_scene_3ds::ReadMaterial - error, expected chunk not found");
                return;
            }
            read_string(map.file_name, 29);
            // An empty reflection file name is stored as "auto".
            if (map.file_name[0] == '\0')
                std::strcpy(map.file_name, "auto");
            break;
        }
        default: break;
        }
        more = next_sub_chunk(parent, sub, &sub);
    }
    // The index equals the material's position in materials_. read_face_list stores this index per
    // face.
    material->set_index(material_count());
    materials_.push_back(std::move(material));
}

void f_scene_3ds::read_map(const chunk& parent, f_material_map& map)
{
    chunk sub;
    bool more = first_sub_chunk(parent, &sub);
    while (more) {
        seek(sub.data_start);
        switch (sub.id) {
        case 0x0030: map.amount = read_percent(); break;
        // Keeps up to 18 characters of the name.
        case 0xA300: read_string(map.file_name, 19); break;
        case 0xA354: map.u_scale = read_float(); break;
        case 0xA356: map.v_scale = read_float(); break;
        case 0xA358: map.u_offset = read_float(); break;
        case 0xA35A: map.v_offset = read_float(); break;
        case 0xA35C: map.rotation = read_float(); break;
        default: break;
        }
        more = next_sub_chunk(parent, sub, &sub);
    }
}

bool f_scene_3ds::read_mesh(const chunk& parent)
{
    auto mesh = std::make_unique<f_mesh>();
    mesh->set_name(name_buffer_);
    seek(parent.data_start);
    chunk sub;
    bool more = first_sub_chunk(parent, &sub);
    while (more) {
        seek(sub.data_start);
        switch (sub.id) {
        case 0x4110: {
            int count;
            // Each vertex is three floats, 12 bytes. read_list_count rejects a count the chunk
            // cannot hold, for example 1000 vertices in fewer than 12000 bytes.
            if (!read_list_count(sub, 12, &count))
                return false;
            mesh->resize_vertices(count);
            for (int i = 0; i < count; ++i) {
                float* p = &mesh->positions[static_cast<std::size_t>(i) * 4];
                p[0] = read_float();
                p[1] = read_float();
                p[2] = read_float();
                // The unused fourth component is set to 1.
                p[3] = 1.0f;
            }
            break;
        }
        case 0x4120:
            if (!read_face_list(sub, *mesh))
                return false;
            break;
        case 0x4140: {
            int count;
            if (!read_list_count(sub, 8, &count))
                return false;
            // If coordinates come before positions, they size the mesh. Coordinates beyond
            // vertex_count are consumed but not stored.
            if (mesh->vertex_count() == 0)
                mesh->resize_vertices(count);
            for (int i = 0; i < count; ++i) {
                float u = read_float();
                float v = read_float();
                if (i < mesh->vertex_count()) {
                    mesh->texture_coordinates[static_cast<std::size_t>(i) * 2] = u;
                    mesh->texture_coordinates[static_cast<std::size_t>(i) * 2 + 1] = v;
                }
            }
            break;
        }
        case 0x4160: {
            float* m = mesh->matrix.m;
            // The file stores 4 rows of 3 floats, so 12 floats are read. The fourth column is
            // filled as 0, 0, 0, 1.
            for (int row = 0; row < 4; ++row) {
                for (int column = 0; column < 3; ++column)
                    m[row * 4 + column] = read_float();
                m[row * 4 + 3] = row == 3 ? 1.0f : 0.0f;
            }
            break;
        }
        default: break;
        }
        more = next_sub_chunk(parent, sub, &sub);
    }
    meshes_.push_back(std::move(mesh));
    return true;
}

bool f_scene_3ds::read_face_list(const chunk& parent, f_mesh& mesh)
{
    if (parent.id != 0x4120) {
        trace_hook("f_scene_3ds::ReadFaceList - internal error: wrong chunk passed as parameter");
        return true;
    }
    int count;
    // Each face record is 8 bytes: three vertex indices and a fourth value that is read and
    // discarded.
    if (!read_list_count(parent, 8, &count))
        return false;
    // Both arrays are sized before any sub-chunk is read, so the material and smoothing lists can
    // index into faces. triangles is zeroed, three entries per face.
    mesh.faces.assign(static_cast<std::size_t>(count), f_face{});
    mesh.triangles.assign(static_cast<std::size_t>(count) * 3, 0);
    // After this loop, position_ sits at the first sub-chunk following the face records.
    for (f_face& f : mesh.faces) {
        f.a = read_u16();
        f.b = read_u16();
        f.c = read_u16();
        read_u16();
    }

    chunk sub;
    bool more = first_sub_chunk(parent, &sub);
    while (more) {
        seek(sub.data_start);
        if (sub.id == 0x4130) {
            char name[20];
            read_string(name, 19);
            f_material* material = find_material(name);
            // A face list that names a material the file never defined fails the whole load.
            if (material == nullptr)
                return false;
            int listed;
            if (!read_list_count(sub, 2, &listed))
                return false;
            mesh.used_materials.push_back(material->index());
            for (int k = 0; k < listed; ++k) {
                int face = read_u16();
                // A face index outside the list fails the load rather than writing outside faces.
                if (face >= count)
                    return false;
                mesh.faces[static_cast<std::size_t>(face)].material = material->index();
            }
        } else if (sub.id == 0x4150) {
            // There is one 4-byte value per face, and they must fit in what is left of the chunk.
            if (!list_fits(sub, count, 4))
                return false;
            for (f_face& f : mesh.faces)
                f.smoothing = read_u32();
        }
        more = next_sub_chunk(parent, sub, &sub);
    }
    return true;
}

void f_scene_3ds::read_light(const chunk& parent)
{
    auto light = std::make_unique<f_light>();
    light->set_name(name_buffer_);
    seek(parent.data_start);
    // A light's position comes before its sub-chunks.
    light->position = read_vec3();
    chunk sub;
    bool more = first_sub_chunk(parent, &sub);
    while (more) {
        seek(sub.data_start);
        switch (sub.id) {
        case 0x0010:
        case 0x0011:
        case 0x0012:
        // The colour comes as three floats or three bytes depending on the id. A later colour
        // chunk replaces an earlier one.
        case 0x0013: light->colour = read_colour(sub); break;
        case 0x4610:
            light->spot_target = read_vec3();
            light->hotspot = read_float();
            light->falloff = read_float();
            break;
        case 0x4659: light->inner_range = read_float(); break;
        case 0x465A: light->outer_range = read_float(); break;
        default: break;
        }
        more = next_sub_chunk(parent, sub, &sub);
    }
    lights_.push_back(std::move(light));
}

void f_scene_3ds::read_camera(const chunk& parent)
{
    auto camera = std::make_unique<f_camera>();
    camera->set_name(name_buffer_);
    seek(parent.data_start);
    camera->position = read_vec3();
    camera->target = read_vec3();
    camera->bank = read_float();
    // The field of view is 2400 divided by the stored value, so a stored 48 gives 50.
    camera->field_of_view = 2400.0f / read_float();
    chunk sub;
    bool more = first_sub_chunk(parent, &sub);
    while (more) {
        seek(sub.data_start);
        if (sub.id == 0x4720) {
            camera->near_range = read_float();
            camera->far_range = read_float();
        }
        more = next_sub_chunk(parent, sub, &sub);
    }
    cameras_.push_back(std::move(camera));
}

f_colour3 f_scene_3ds::read_colour(const chunk& c)
{
    f_colour3 colour;
    if (c.id == 0x0010 || c.id == 0x0013) {
        colour.r = read_float();
        colour.g = read_float();
        colour.b = read_float();
    } else if (c.id == 0x0011 || c.id == 0x0012) {
        // For example, a byte of 128 gives about 0.502.
        colour.r = read_byte() * byte_colour_scale;
        colour.g = read_byte() * byte_colour_scale;
        colour.b = read_byte() * byte_colour_scale;
    }
    return colour;
}

f_colour3 f_scene_3ds::read_colour_property()
{
    chunk c = read_header();
    seek(c.data_start);
    return read_colour(c);
}

float f_scene_3ds::read_percentage_property()
{
    chunk c = read_header();
    seek(c.data_start);
    float value = 0.0f;
    // A chunk with id 0x0030 holds a signed 16-bit whole percent, and one with id 0x0031 holds a
    // float. Any other id yields 0.
    if (c.id == 0x0030)
        value = read_percent();
    else if (c.id == 0x0031)
        value = read_float();
    seek(c.end);
    return value;
}

float f_scene_3ds::read_percent()
{
    // The value is read as signed, so 50 gives 0.5 and 0xFFFF reads as -1, giving -0.01.
    return static_cast<std::int16_t>(read_u16()) * 0.01f;
}

bool f_scene_3ds::take(int size)
{
    // True only if size bytes remain before size_. The extra zero byte at bytes_[size_] is never
    // reached through this check.
    return position_ + size <= size_;
}

bool f_scene_3ds::within_file(const chunk& c)
{
    // c.end comes from the stored length, so it may point anywhere until it is compared with
    // size_.
    if (c.end <= size_)
        return true;
    trace_hook("f_scene_3ds::Read3DS - a chunk runs past the end of the file");
    return false;
}

bool f_scene_3ds::list_fits(const chunk& c, long long count, int record)
{
    // count is a long long, so a 16-bit count times the record size cannot overflow. The list must
    // fit between the current position and the chunk's end.
    if (count * record <= c.end - tell() && c.end <= size_)
        return true;
    trace_hook("f_scene_3ds::Read3DS - a list runs past the end of its chunk");
    return false;
}

bool f_scene_3ds::read_list_count(const chunk& c, int record, int* count)
{
    *count = 0;
    // Checks first that the 2-byte count itself fits in the chunk.
    if (!list_fits(c, 1, 2))
        return false;
    *count = read_u16();
    return list_fits(c, *count, record);
}

std::uint8_t f_scene_3ds::read_byte()
{
    if (!take(1))
        return 0;
    return bytes_[position_++];
}

std::uint16_t f_scene_3ds::read_u16()
{
    if (!take(2))
        return 0;
    const std::uint8_t* p = bytes_ + position_;
    position_ += 2;
    // The low byte comes first: bytes 0x34 0x12 give 0x1234.
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t f_scene_3ds::read_u32()
{
    if (!take(4))
        return 0;
    const std::uint8_t* p = bytes_ + position_;
    position_ += 4;
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

float f_scene_3ds::read_float()
{
    // Out of bounds, read_u32 gives 0, whose bits are 0.0f.
    std::uint32_t bits = read_u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

f_vec3 f_scene_3ds::read_vec3()
{
    f_vec3 v;
    v.x = read_float();
    v.y = read_float();
    v.z = read_float();
    return v;
}

void f_scene_3ds::read_string(char* target, int max_length)
{
    int kept = 0;
    // All max_length bytes are consumed unless a zero ends the string first. Only max_length-1
    // characters are stored, so target needs max_length bytes. For example, a 40-character name
    // with max 29 consumes 29 bytes and keeps 28.
    for (int i = 0; i < max_length; ++i) {
        std::uint8_t c = read_byte();
        if (c == 0)
            break;
        if (i < max_length - 1)
            target[kept++] = static_cast<char>(c);
    }
    target[kept] = '\0';
}

void f_scene_3ds::seek(long long position)
{
    // The position is clamped into 0..size_-1. For an empty file size_ is 0, so it becomes 0.
    if (position >= size_)
        position = size_ - 1;
    if (position < 0)
        position = 0;
    position_ = position;
}

f_scene_3ds::chunk f_scene_3ds::read_header()
{
    chunk c;
    c.id = read_u16();
    c.length = read_u32();
    c.data_start = tell();
    // The length includes the 6 header bytes (2 for the id, 4 for the length). A chunk of length
    // 14 at offset 0 has its data at 6 and ends at 14.
    c.end = c.data_start + static_cast<long long>(c.length) - 6;
    return c;
}

bool f_scene_3ds::find_chunk(std::uint16_t id, const chunk& parent, chunk* found)
{
    if (tell() >= parent.end)
        return false;
    chunk c = read_header();
    // Siblings with other ids are skipped by their lengths. A chunk that fails sane() or runs past
    // the parent ends the search.
    while (c.id != id) {
        if (!c.sane() || c.end > parent.end)
            return false;
        seek(c.end);
        if (tell() >= parent.end)
            return false;
        c = read_header();
    }
    if (!c.sane())
        return false;
    *found = c;
    return true;
}

bool f_scene_3ds::first_sub_chunk(const chunk& parent, chunk* sub)
{
    *sub = read_header();
    // A sub-chunk counts only if it passes sane() and ends inside its parent.
    return sub->sane() && sub->end <= parent.end;
}

bool f_scene_3ds::next_sub_chunk(const chunk& parent, const chunk& sub, chunk* next)
{
    // Seeking to sub.end, rather than using position_ as it stands, skips anything the caller left
    // unread in the sub-chunk.
    seek(sub.end);
    if (tell() >= parent.end)
        return false;
    return first_sub_chunk(parent, next);
}
