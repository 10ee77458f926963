/*
 * Tests f_scene_3ds by building chunk files with the model3ds writers (whole scenes through write,
 * hand-built chunk trees through chunk_writer), saving each to a temporary file and loading it.
 * Results are read back through the scene's counts, meshes, materials, cameras, lights and bounds.
 * Damaged files, files cut short and lists longer than their chunk must give 107 and leave the
 * scene empty, and randomly changed files must give 0 or 107. A shared texture-name counter and a
 * static trace hook outlive each scene, so the tests that touch them compare against the counter
 * or restore the hook.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

#include "corpus.h"
#include "f_scene_3ds.h"
#include "model3ds_shapes.h"
#include "model3ds_writer.h"

using model3ds::chunk_writer;

namespace {

std::string temp_path(const std::string& name)
{
    auto dir = std::filesystem::temp_directory_path();
    // The process id in the name keeps two runs of this test program from sharing files; within
    // one run a name is reused, since each load removes its file again.
    return (dir / ("brindlemoor_3ds_" + std::to_string(getpid()) + "_" + name)).string();
}

// Writes bytes to a temporary file and loads it.
int load_bytes(f_scene_3ds& scene, const std::string& bytes, const std::string& name = "fixture.3ds")
{
    std::string path = temp_path(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // load opens the path.
    std::ofstream(path, std::ios::binary) << bytes;
    int result = scene.load(path.c_str());
    // The file is removed whatever load returned, and the result is passed on unchanged.
    std::filesystem::remove(path);
    return result;
}

// A whole file around the chunks written by body into the editor chunk.
template <class F>
std::string editor_file(F body)
{
    // The body's chunks go inside 0x3D3D, which goes inside 0x4D4D, and an empty 0xB000 chunk
    // follows 0x3D3D; each begin is matched by an end, innermost first.
    chunk_writer w;
    w.begin(0x4D4D);
    w.begin(0x3D3D);
    body(w);
    w.end();
    w.begin(0xB000);
    w.end();
    w.end();
    return w.bytes();
}

// One face over three corners in the z = 0 plane, at the origin and 10 along x and along y; no
// smoothing, groups or texture coordinates are set.
model3ds::mesh triangle(const std::string& name = "tri")
{
    model3ds::mesh m;
    m.name = name;
    m.vertices = {0, 0, 0, 10, 0, 0, 0, 10, 0};
    m.faces = {0, 1, 2};
    return m;
}

// What a scene must show after a failed load, a texture base of 0 included, even when it held a
// model before.
void expect_empty(const f_scene_3ds& scene)
{
    EXPECT_EQ(scene.mesh_count(), 0);
    EXPECT_EQ(scene.material_count(), 0);
    EXPECT_EQ(scene.camera_count(), 0);
    EXPECT_EQ(scene.light_count(), 0);
    EXPECT_EQ(scene.texture_base(), 0);
}

// Collects trace texts while capture_trace is installed as f_scene_3ds::trace_hook; the test that
// installs it clears this first.
std::vector<std::string> traced;
void capture_trace(const char* text)
{
    traced.emplace_back(text);
}

} // namespace

// Twelve faces are six sides of two triangles; with each side in its own smoothing group no corner
// is shared between sides, so each side keeps four vertices of its own: 6 × 4 = 24, each carrying
// its face's normal.
TEST(scene_3ds, box_with_six_smoothing_groups_has_24_vertices_with_side_normals)
{
    model3ds::scene s;
    s.meshes.push_back(model3ds::box("box", -10, 0, 5, 10, 30, 25));
    f_scene_3ds scene;
    ASSERT_EQ(load_bytes(scene, model3ds::write(s)), 0);
    ASSERT_EQ(scene.mesh_count(), 1);
    const f_mesh& mesh = scene.mesh(0);
    EXPECT_EQ(mesh.name(), "box");
    EXPECT_EQ(mesh.vertex_count(), 24);
    EXPECT_EQ(mesh.face_count(), 12);
    for (int j = 0; j < mesh.face_count(); ++j) {
        const f_face& f = mesh.faces[j];
        EXPECT_NEAR(length(f.normal), 1.0, 1e-6);
        for (std::uint16_t v : {f.a, f.b, f.c}) {
            EXPECT_FLOAT_EQ(mesh.normals[v].x, f.normal.x);
            EXPECT_FLOAT_EQ(mesh.normals[v].y, f.normal.y);
            EXPECT_FLOAT_EQ(mesh.normals[v].z, f.normal.z);
        }
        // Outward: the normal points away from the box's centre (0, 15, 15).
        const float* p = &mesh.positions[f.a * 4u];
        // positions hold four floats per vertex, so vertex a starts at a * 4; the dot product with
        // the offset from the centre is positive only on the outer side.
        EXPECT_GT(f.normal.x * p[0] + f.normal.y * (p[1] - 15) + f.normal.z * (p[2] - 15), 0);
    }
    // The bounds equal the box's corner arguments, (-10, 0, 5) to (10, 30, 25).
    EXPECT_EQ(scene.bounds_min().x, -10);
    EXPECT_EQ(scene.bounds_min().y, 0);
    EXPECT_EQ(scene.bounds_min().z, 5);
    EXPECT_EQ(scene.bounds_max().x, 10);
    EXPECT_EQ(scene.bounds_max().y, 30);
    EXPECT_EQ(scene.bounds_max().z, 25);
}

// Each load of this four-material scene takes four names from the counter shared by all scenes, so
// the second base is the first plus 4 and the counter then stands 4 past the second base.
TEST(scene_3ds, texture_bases_follow_the_material_counts_of_earlier_scenes)
{
    model3ds::scene four;
    for (const char* name : {"a", "b", "c", "d"})
        four.materials.push_back({name});
    four.meshes.push_back(triangle());
    f_scene_3ds first, second;
    ASSERT_EQ(load_bytes(first, model3ds::write(four)), 0);
    ASSERT_EQ(load_bytes(second, model3ds::write(four)), 0);
    EXPECT_EQ(second.texture_base(), first.texture_base() + 4);
    EXPECT_EQ(f_scene::texture_name_counter(), second.texture_base() + 4);
    // A failed load hands out no names.
    f_scene_3ds broken;
    // Text that is not a chunk file gives 107 and moves the counter by nothing.
    EXPECT_EQ(load_bytes(broken, "not a model"), 107);
    EXPECT_EQ(f_scene::texture_name_counter(), second.texture_base() + 4);
}

TEST(scene_3ds, materials_with_colours_percentages_shading_and_maps)
{
    // Two materials; the first has one chunk of most kinds the loader reads, plus values it must
    // ignore or clamp.
    std::string file = editor_file([](chunk_writer& w) {
        w.begin(0xAFFF);
        w.begin(0xA000);
        w.str("Shiny Wood");
        w.end();
        w.colour_chunk(0xA010, 0.25f, 0.5f, 0.75f);
        w.begin(0xA020); // diffuse as bytes
        w.begin(0x0011);
        // Byte components are scaled by 0.003921569, so 255 gives about 1.0 and 51 about 0.2.
        w.u8(255);
        w.u8(0);
        w.u8(51);
        w.end();
        w.end();
        w.begin(0xA030); // specular of an unknown kind: black
        w.float_chunk(0x0031, 0.9f);
        w.end();
        w.percent_chunk(0xA040, 150); // clamped to 1
        w.begin(0xA050);
        w.float_chunk(0x0031, 0.25f);
        w.end();
        // The first shading value, 3, is the one the material keeps.
        w.begin(0xA100);
        w.u16(3);
        w.end();
        w.begin(0xA100); // out of range: ignored
        w.u16(9);
        w.end();
        // The texture map: an integer percentage of 100 gives amount 1.0, then its file name, and
        // the five floats read back as u and v scale, u and v offset and rotation.
        w.begin(0xA200);
        w.begin(0x0030);
        w.u16(100);
        w.end();
        w.begin(0xA300);
        w.str("Wood.PNG");
        w.end();
        w.float_chunk(0xA354, 2.0f);
        w.float_chunk(0xA356, 3.0f);
        w.float_chunk(0xA358, 0.5f);
        w.float_chunk(0xA35A, 0.25f);
        w.float_chunk(0xA35C, 45.0f);
        w.end();
        w.begin(0xA230); // bump map: a float percentage is not taken inside a map
        w.float_chunk(0x0031, 0.5f);
        w.begin(0xA300);
        // Only the first 18 characters come back, as "a_name_longer_than".
        w.str("a_name_longer_than_nineteen.png");
        w.end();
        w.end();
        w.end();
        w.begin(0xAFFF);
        w.begin(0xA000);
        w.str("Flat");
        w.end();
        // The second material has only a name and an empty 0xA085 chunk; its shading reads 0 and
        // its index follows its place, 1.
        w.begin(0xA085);
        w.end();
        w.end();
    });
    f_scene_3ds scene;
    ASSERT_EQ(load_bytes(scene, file), 0);
    ASSERT_EQ(scene.material_count(), 2);
    const f_material& m = scene.material(0);
    EXPECT_EQ(m.name(), "Shiny Wood");
    EXPECT_EQ(m.index(), 0);
    EXPECT_FLOAT_EQ(m.ambient().g, 0.5f);
    EXPECT_FLOAT_EQ(m.diffuse().r, 255 * 0.003921569f);
    EXPECT_FLOAT_EQ(m.diffuse().b, 51 * 0.003921569f);
    EXPECT_FLOAT_EQ(m.specular().r, 0.0f);
    EXPECT_FLOAT_EQ(m.shininess(), 1.0f);
    EXPECT_FLOAT_EQ(m.transparency(), 0.25f);
    EXPECT_EQ(m.shading(), 3);
    const f_material_map& t = m.map(map_texture);
    EXPECT_FLOAT_EQ(t.amount, 1.0f);
    EXPECT_STREQ(t.file_name, "Wood.PNG");
    EXPECT_FLOAT_EQ(t.u_scale, 2.0f);
    EXPECT_FLOAT_EQ(t.v_scale, 3.0f);
    EXPECT_FLOAT_EQ(t.u_offset, 0.5f);
    EXPECT_FLOAT_EQ(t.v_offset, 0.25f);
    EXPECT_FLOAT_EQ(t.rotation, 45.0f);
    const f_material_map& bump = m.map(map_bump);
    EXPECT_FLOAT_EQ(bump.amount, 0.0f);
    EXPECT_STREQ(bump.file_name, "a_name_longer_than");
    // A map the file never set keeps amount 0 and a u scale of 1.
    EXPECT_EQ(m.map(map_opacity).amount, 0.0f);
    EXPECT_FLOAT_EQ(m.map(map_opacity).u_scale, 1.0f);
    EXPECT_EQ(scene.material(1).name(), "Flat");
    EXPECT_EQ(scene.material(1).shading(), 0);
    EXPECT_EQ(scene.material(1).index(), 1);
    // Lookup by name is case-sensitive: "flat" finds nothing.
    EXPECT_EQ(scene.find_material("Flat"), &scene.material(1));
    EXPECT_EQ(scene.find_material("flat"), nullptr);
}

TEST(scene_3ds, reflection_map_without_a_name_chunk_drops_its_material)
{
    std::string file = editor_file([](chunk_writer& w) {
        // Each material has a 0xA220 map with a float percentage of 0.5; broken puts a 0xA354
        // float where the 0xA300 name chunk would be, and empty_name writes a name of no
        // characters.
        auto material = [&](const char* name, bool broken, bool empty_name) {
            w.begin(0xAFFF);
            w.begin(0xA000);
            w.str(name);
            w.end();
            w.begin(0xA220);
            w.begin(0x0031);
            w.f32(0.5f);
            w.end();
            if (broken) {
                w.float_chunk(0xA354, 1.0f);
            } else {
                w.begin(0xA300);
                w.str(empty_name ? "" : "sky.png");
                w.end();
            }
            w.end();
            w.end();
        };
        material("first", false, false);
        material("dropped", true, false);
        material("third", false, true);
        model3ds::mesh m = triangle();
        // The mesh's one face is grouped under "third", which must resolve to that material's
        // index once "dropped" is gone.
        m.groups.push_back({"third", {0}});
        model3ds::write_mesh(w, m);
    });
    traced.clear();
    // The hook is static, so it is installed only around this load and replaced by a lambda that
    // ignores its text before any assertion can end the test.
    f_scene_3ds::trace_hook = capture_trace;
    f_scene_3ds scene;
    int result = load_bytes(scene, file);
    f_scene_3ds::trace_hook = [](const char*) {};
    ASSERT_EQ(result, 0);
    // "dropped" is gone: "third" moves to index 1, and its empty map name reads "auto".
    ASSERT_EQ(scene.material_count(), 2);
    EXPECT_EQ(scene.material(0).name(), "first");
    EXPECT_STREQ(scene.material(0).map(map_reflection).file_name, "sky.png");
    EXPECT_FLOAT_EQ(scene.material(0).map(map_reflection).amount, 0.5f);
    EXPECT_EQ(scene.material(1).name(), "third");
    EXPECT_EQ(scene.material(1).index(), 1);
    EXPECT_STREQ(scene.material(1).map(map_reflection).file_name, "auto");
    EXPECT_EQ(scene.mesh(0).face_material(0), 1);
    EXPECT_EQ(scene.mesh(0).used_materials, std::vector<int>{1});
    // Exactly one trace line is written, for the map without its name chunk.
    EXPECT_EQ(traced, std::vector<std::string>{"f_scene_3ds::ReadMaterial - error, expected chunk not found"});
}

TEST(scene_3ds, faces_keep_group_1_and_material_0_without_their_chunks)
{
    // The second mesh copies the first, whose two faces share vertices 1 and 2, and adds smoothing
    // groups 5 and 0x80000000, which share no bit, plus groups naming blue for face 1 and red for
    // face 0.
    model3ds::scene s;
    s.materials.push_back({"red"});
    s.materials.push_back({"blue"});
    model3ds::mesh plain = triangle("plain");
    plain.vertices.insert(plain.vertices.end(), {10, 10, 0});
    plain.faces.insert(plain.faces.end(), {1, 3, 2});
    s.meshes.push_back(plain);
    model3ds::mesh grouped = plain;
    grouped.name = "grouped";
    grouped.smoothing = {5, 0x80000000u};
    grouped.groups.push_back({"blue", {1}});
    grouped.groups.push_back({"red", {0}});
    s.meshes.push_back(grouped);
    f_scene_3ds scene;
    ASSERT_EQ(load_bytes(scene, model3ds::write(s)), 0);
    ASSERT_EQ(scene.mesh_count(), 2);
    const f_mesh& a = *scene.find_mesh("plain");
    EXPECT_EQ(a.vertex_count(), 4);
    for (const f_face& f : a.faces) {
        // Without a smoothing chunk each face falls in group 1, and without groups on material 0,
        // while used_materials stays empty.
        EXPECT_EQ(f.smoothing, 1u);
        EXPECT_EQ(f.material, 0);
    }
    EXPECT_TRUE(a.used_materials.empty());
    const f_mesh& b = *scene.find_mesh("grouped");
    EXPECT_EQ(b.faces[0].smoothing, 5u);
    EXPECT_EQ(b.faces[1].smoothing, 0x80000000u);
    // The split adds a copy of each of the two shared vertices: 4 + 2 = 6.
    EXPECT_EQ(b.vertex_count(), 6); // the shared edge is split
    EXPECT_EQ(b.face_material(0), 0);
    EXPECT_EQ(b.face_material(1), 1);
    // Blue's group is written first, and the list reads {1, 0}.
    EXPECT_EQ(b.used_materials, (std::vector<int>{1, 0}));
    EXPECT_EQ(scene.find_mesh("other"), nullptr);
}

TEST(scene_3ds, texture_coordinates_before_vertices_size_the_arrays)
{
    // The 0x4140 list comes first and claims 4 entries, but the mesh has 3 points, so only 3 × 2 =
    // 6 coordinates are kept; index 5 is the sixth float, 5 × 0.125.
    std::string file = editor_file([](chunk_writer& w) {
        w.begin(0x4000);
        w.str("uv first");
        w.begin(0x4100);
        w.begin(0x4140);
        w.u16(4);
        for (int i = 0; i < 8; ++i)
            w.f32(i * 0.125f);
        w.end();
        w.begin(0x4110);
        w.u16(3);
        for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f})
            w.f32(v);
        w.end();
        w.begin(0x4120);
        w.u16(1);
        for (int v : {0, 1, 2, 0})
            w.u16(static_cast<std::uint16_t>(v));
        w.end();
        // Twelve floats 1 to 12 fill the matrix as four groups of three, the first three groups
        // followed by 0 and the last by 1.
        w.begin(0x4160);
        for (int i = 1; i <= 12; ++i)
            w.f32(static_cast<float>(i));
        w.end();
        w.end();
        w.end();
    });
    f_scene_3ds scene;
    ASSERT_EQ(load_bytes(scene, file), 0);
    const f_mesh& m = scene.mesh(0);
    EXPECT_EQ(m.name(), "uv first");
    EXPECT_EQ(m.vertex_count(), 3);
    EXPECT_EQ(m.texture_coordinates.size(), 6u);
    EXPECT_FLOAT_EQ(m.texture_coordinates[5], 5 * 0.125f);
    // Point 1 is (10, 0, 0) at offset 4; each point's fourth slot is 1, as offset 2 × 4 + 3 shows.
    EXPECT_FLOAT_EQ(m.positions[1 * 4], 1.0f);
    EXPECT_FLOAT_EQ(m.positions[2 * 4 + 3], 1.0f);
    const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.matrix.m[i], expected[i]) << i;
}

TEST(scene_3ds, cameras_and_lights_are_kept_but_add_no_mesh)
{
    // Three objects: one with a 0x4700 camera and its 0x4720 near and far range, one with a 0x4600
    // light, byte colour, 0x4610 spot and two float chunks, and one with an unknown 0x4123 chunk
    // that must add nothing.
    std::string file = editor_file([](chunk_writer& w) {
        model3ds::camera c{"cam", {1, 2, 3}, {4, 5, 6}, 7, 50};
        w.begin(0x4000);
        w.str(c.name);
        w.begin(0x4700);
        for (float v : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 50.f})
            w.f32(v);
        w.begin(0x4720);
        w.f32(1.5f);
        w.f32(900.0f);
        w.end();
        w.end();
        w.end();
        w.begin(0x4000);
        w.str("lamp");
        w.begin(0x4600);
        for (float v : {10.f, 20.f, 30.f})
            w.f32(v);
        w.begin(0x0012);
        w.u8(255);
        w.u8(255);
        w.u8(0);
        w.end();
        w.begin(0x4610);
        for (float v : {1.f, 2.f, 3.f, 40.f, 50.f})
            w.f32(v);
        w.end();
        w.float_chunk(0x4659, 5.0f);
        w.float_chunk(0x465A, 500.0f);
        w.end();
        w.end();
        w.begin(0x4000);
        w.str("something else");
        w.begin(0x4123);
        w.u32(0);
        w.end();
        w.end();
    });
    f_scene_3ds scene;
    ASSERT_EQ(load_bytes(scene, file), 0);
    EXPECT_EQ(scene.mesh_count(), 0);
    ASSERT_EQ(scene.camera_count(), 1);
    const f_camera& c = scene.camera(0);
    EXPECT_EQ(c.name(), "cam");
    // The eighth camera float, 50, reads back as a field of view of 48, and the seventh, 7, as the
    // bank.
    EXPECT_FLOAT_EQ(c.field_of_view, 48.0f);
    EXPECT_FLOAT_EQ(c.target.z, 6.0f);
    EXPECT_FLOAT_EQ(c.bank, 7.0f);
    EXPECT_FLOAT_EQ(c.near_range, 1.5f);
    EXPECT_FLOAT_EQ(c.far_range, 900.0f);
    ASSERT_EQ(scene.light_count(), 1);
    const f_light& l = scene.light(0);
    EXPECT_EQ(l.name(), "lamp");
    EXPECT_FLOAT_EQ(l.position.z, 30.0f);
    // The light's byte colour 255, 255, 0 gives g 1 and b 0.
    EXPECT_FLOAT_EQ(l.colour.g, 1.0f);
    EXPECT_FLOAT_EQ(l.colour.b, 0.0f);
    // The spot's first three floats are its target and its last two hotspot and falloff; the two
    // float chunks give inner and outer range.
    EXPECT_FLOAT_EQ(l.spot_target.y, 2.0f);
    EXPECT_FLOAT_EQ(l.hotspot, 40.0f);
    EXPECT_FLOAT_EQ(l.falloff, 50.0f);
    EXPECT_FLOAT_EQ(l.inner_range, 5.0f);
    EXPECT_FLOAT_EQ(l.outer_range, 500.0f);
}

TEST(scene_3ds, a_value_ending_at_the_last_byte_of_the_file_is_read)
{
    // The vertex list is the file's last chunk: the last z ends exactly at the file's end.
    f_scene_3ds scene;
    // Unlike editor_file, no 0xB000 chunk follows, so the points chunk ends the file; the face
    // list is written before the points.
    chunk_writer w;
    w.begin(0x4D4D);
    w.begin(0x3D3D);
    {
        w.begin(0x4000);
        w.str("tri");
        w.begin(0x4100);
        w.begin(0x4120);
        w.u16(1);
        for (int v : {0, 1, 2, 0})
            w.u16(static_cast<std::uint16_t>(v));
        w.end();
        w.begin(0x4110);
        w.u16(3);
        for (float v : {0.f, 0.f, 7.f, 10.f, 0.f, 7.f, 0.f, 10.f, 7.f})
            w.f32(v);
        w.end();
        w.end();
        w.end();
    }
    w.end();
    w.end();
    ASSERT_EQ(load_bytes(scene, w.bytes()), 0);
    const f_mesh& mesh = scene.mesh(0);
    EXPECT_FLOAT_EQ(mesh.positions[1 * 4 + 2], 7.0f);
    EXPECT_FLOAT_EQ(mesh.positions[2 * 4 + 1], 10.0f);
    EXPECT_FLOAT_EQ(mesh.positions[2 * 4 + 2], 7.0f);
    // All points sit at z = 7, so both bounds read 7.
    EXPECT_FLOAT_EQ(scene.bounds_max().z, 7.0f);
    EXPECT_FLOAT_EQ(scene.bounds_min().z, 7.0f);
}

TEST(scene_3ds, damaged_files_are_rejected_with_107_and_leave_the_scene_empty)
{
    // In each case the good scene loads first, so the failed load must also clear what that load
    // left.
    model3ds::scene good;
    good.materials.push_back({"m"});
    good.meshes.push_back(triangle());

    model3ds::scene face_outside = good;
    // Index 3 names a fourth vertex in a three-vertex triangle.
    face_outside.meshes[0].faces = {0, 1, 3};
    model3ds::scene missing_material = good;
    missing_material.meshes[0].groups.push_back({"nothing", {0}});
    model3ds::scene face_beyond = good;
    // Face 1 does not exist in a mesh of one face.
    face_beyond.meshes[0].groups.push_back({"m", {0, 1}});
    model3ds::scene too_many_vertices;
    {
        model3ds::mesh big;
        big.name = "big";
        // 65535 points and two faces sharing vertices 0 and 1 in groups 1 and 2, which share no
        // bit: the split adds two vertices, 65537, more than std::uint16_t indices can reach.
        for (int i = 0; i < 65535; ++i)
            big.vertices.insert(big.vertices.end(), {static_cast<float>(i), static_cast<float>(i % 3), 0});
        big.faces = {0, 1, 2, 0, 1, 3};
        big.smoothing = {1, 2};
        too_many_vertices.meshes.push_back(big);
    }
    chunk_writer not_main;
    not_main.begin(0x4D4C);
    not_main.end();
    chunk_writer no_editor;
    // A right first chunk that holds only a 0x0002 chunk with one u32, so no 0x3D3D is found.
    no_editor.begin(0x4D4D);
    no_editor.begin(0x0002);
    no_editor.u32(3);
    no_editor.end();
    no_editor.end();

    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"face naming a vertex beyond the list", model3ds::write(face_outside)},
        {"material group naming a missing material", model3ds::write(missing_material)},
        {"material group naming a face beyond the count", model3ds::write(face_beyond)},
        {"smoothing split beyond 65536 vertices", model3ds::write(too_many_vertices)},
        {"first chunk is not 0x4D4D", not_main.bytes()},
        {"no 0x3D3D chunk", no_editor.bytes()},
        {"empty file", ""},
        {"text", "invalid 3ds file\n"},
    };
    for (auto& c : cases) {
        f_scene_3ds scene;
        // A scene that held something before is emptied too.
        ASSERT_EQ(load_bytes(scene, model3ds::write(good)), 0) << c.what;
        EXPECT_EQ(load_bytes(scene, c.bytes), 107) << c.what;
        expect_empty(scene);
    }
    f_scene_3ds scene;
    // A path that does not exist gives 104, not 107.
    EXPECT_EQ(scene.load(temp_path("missing.3ds").c_str()), 104);
}

// A file cut anywhere is rejected rather than read with made-up values.
TEST(scene_3ds, a_file_cut_at_any_byte_is_rejected)
{
    // A textured material, a box with texture coordinates and a material group, a triangle and a
    // camera, so the cuts fall inside each kind of chunk.
    model3ds::scene s;
    s.materials.push_back({"m", "tex.png"});
    model3ds::mesh box = model3ds::box("box", 0, 0, 0, 1, 1, 1);
    // Two coordinates per vertex, all 0.5, so the coordinate chunk is among the bytes cut.
    box.texture_coordinates.assign(static_cast<std::size_t>(box.vertex_count()) * 2, 0.5f);
    box.groups.push_back({"m", {0, 1, 2}});
    s.meshes.push_back(box);
    s.meshes.push_back(triangle());
    s.cameras.push_back({"cam"});
    std::string file = model3ds::write(s);
    f_scene_3ds whole;
    ASSERT_EQ(load_bytes(whole, file), 0);
    EXPECT_EQ(whole.mesh_count(), 2);
    // Each prefix from 0 bytes to one byte short of the whole, loaded into a scene that first held
    // the full model.
    for (std::size_t n = 0; n < file.size(); ++n) {
        f_scene_3ds scene;
        ASSERT_EQ(load_bytes(scene, model3ds::write(s)), 0);
        EXPECT_EQ(load_bytes(scene, file.substr(0, n)), 107) << "cut at " << n;
        expect_empty(scene);
    }
}

// Each list's data is one record shorter than its count says; the bytes after it are other
// chunks, which must not be read as points, faces, coordinates or smoothing groups.
TEST(scene_3ds, a_list_longer_than_its_chunk_is_rejected)
{
    // Each case writes one list one record short of its count: the points and coordinates claim 3,
    // the face list 1, the group 1 face, and the smoothing list one entry per face.
    struct {
        const char* what;
        int points, coordinates, faces, grouped, smoothing;
        int result;
    } cases[] = {
        {"whole lists", 3, 3, 1, 1, 1, 0},
        {"points", 2, 3, 1, 1, 1, 107},
        {"texture coordinates", 3, 2, 1, 1, 1, 107},
        {"faces", 3, 3, 0, 1, 1, 107},
        {"material group", 3, 3, 1, 0, 1, 107},
        {"smoothing groups", 3, 3, 1, 1, 0, 107},
    };
    for (auto& c : cases) {
        std::string file = editor_file([&](chunk_writer& w) {
            model3ds::write_material(w, {"m"});
            w.begin(0x4000);
            w.str("tri");
            w.begin(0x4100);
            w.begin(0x4110);
            w.u16(3);
            // i % 4 gives point values 0 to 3.
            for (int i = 0; i < c.points * 3; ++i)
                w.f32(static_cast<float>(i % 4));
            w.end();
            w.begin(0x4140);
            w.u16(3);
            for (int i = 0; i < c.coordinates * 2; ++i)
                w.f32(0.25f);
            w.end();
            // The group and smoothing chunks are written inside the face chunk after its records,
            // so a short face list leaves their bytes where a face record should be.
            w.begin(0x4120);
            w.u16(1);
            for (int i = 0; i < c.faces; ++i) {
                for (int v : {0, 1, 2, 0})
                    w.u16(static_cast<std::uint16_t>(v));
            }
            w.begin(0x4130);
            w.str("m");
            w.u16(1);
            for (int i = 0; i < c.grouped; ++i)
                w.u16(0);
            w.end();
            w.begin(0x4150);
            // The smoothing chunk carries no count; one u32 per face is expected.
            for (int i = 0; i < c.smoothing; ++i)
                w.u32(1);
            w.end();
            w.end();
            w.end();
            w.end();
        });
        f_scene_3ds scene;
        EXPECT_EQ(load_bytes(scene, file), c.result) << c.what;
    }
}

TEST(scene_3ds, zero_length_chunks_and_garbage_load_or_are_rejected)
{
    model3ds::scene s;
    s.materials.push_back({"m", "tex.png"});
    model3ds::mesh box = model3ds::box("box", 0, 0, 0, 1, 1, 1);
    box.groups.push_back({"m", {0, 1, 2}});
    s.meshes.push_back(box);
    s.cameras.push_back({"cam"});
    std::string file = model3ds::write(s);

    // Chunks of length 0 or with lengths beyond their parent end every walk.
    std::string zero_length = editor_file([](chunk_writer& w) {
        // Raw headers of a u16 id and a u32 length: the first length is 0 and the second 3, less
        // than the six bytes of its own header, and neither chunk has a body.
        w.u16(0xAFFF);
        w.u32(0);
        w.u16(0x4000);
        w.u32(3);
    });
    f_scene_3ds zero;
    // The file still loads, with no material.
    EXPECT_EQ(load_bytes(zero, zero_length), 0);
    EXPECT_EQ(zero.material_count(), 0);

    // A fixed seed makes the same 300 damaged files on every run.
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = file;
        // 1 to 8 bytes are overwritten; every third round also randomises everything after the
        // first six bytes, keeping only the first chunk's id and length.
        int flips = 1 + static_cast<int>(random() % 8);
        for (int k = 0; k < flips; ++k)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        if (round % 3 == 0) {
            for (std::size_t i = 6; i < bytes.size(); ++i)
                bytes[i] = static_cast<char>(random());
        }
        f_scene_3ds scene;
        int result = load_bytes(scene, bytes);
        // Any other result fails, as would a crash.
        EXPECT_TRUE(result == 0 || result == 107) << round << ": " << result;
    }
}

TEST(scene_3ds, real_world_models_load_with_sensible_counts_or_are_rejected)
{
    SKIP_WITHOUT_CORPUS();
    struct {
        const char* file;
        int result;
        int meshes, vertices, faces, materials, cameras;
    } cases[] = {
        {"RotatingCube.3DS", 0, 1, 30, 12, 0, 0},
        {"cubes_with_alpha.3DS", 0, 5, 150, 60, 5, 0},
        {"cube_with_specular_texture.3DS", 0, 1, 32, 12, 1, 0},
        {"cube_with_diffuse_texture.3DS", 0, 1, 32, 12, 1, 0},
        {"jeep1.3ds", 0, 7, 1948, 2032, 1, 0},
        {"fels.3ds", 0, 1, 386, 768, 1, 0},
        {"cube_hierarchy.3ds", 0, 1, 8, 12, 3, 0},
        {"cube_with_materials.3ds", 0, 1, 8, 12, 5, 0},
        {"cube_four_instances.3ds", 0, 1, 8, 12, 5, 0},
        {"test1.3ds", 0, 9, 288, 108, 3, 0},
        {"testFormatDetection", 0, 1, 768, 1368, 4, 0},
        {"CameraRollAnimWithChildObject.3ds", 0, 2, 60, 24, 0, 1},
        {"empty.3ds", 107, 0, 0, 0, 0, 0},
        {"wrong.3ds", 107, 0, 0, 0, 0, 0},
    };
    for (auto& c : cases) {
        // Corpus files are read from the 3ds folder under BRINDLEMOOR_CORPUS.
        std::string path = std::string(BRINDLEMOOR_CORPUS) + "/3ds/" + c.file;
        f_scene_3ds scene;
        ASSERT_EQ(scene.load(path.c_str()), c.result) << c.file;
        int vertices = 0, faces = 0;
        for (int i = 0; i < scene.mesh_count(); ++i) {
            const f_mesh& m = scene.mesh(i);
            vertices += m.vertex_count();
            faces += m.face_count();
            // Each face gives three entries in triangles, each below the mesh's vertex count.
            EXPECT_EQ(m.triangles.size(), m.faces.size() * 3) << c.file;
            for (std::uint16_t v : m.triangles)
                EXPECT_LT(v, m.vertex_count()) << c.file;
        }
        EXPECT_EQ(scene.mesh_count(), c.meshes) << c.file;
        EXPECT_EQ(vertices, c.vertices) << c.file;
        EXPECT_EQ(faces, c.faces) << c.file;
        EXPECT_EQ(scene.material_count(), c.materials) << c.file;
        EXPECT_EQ(scene.camera_count(), c.cameras) << c.file;
    }

    // The jeep's texture map is named as in the file; the game lower-cases it when loading.
    f_scene_3ds jeep;
    ASSERT_EQ(jeep.load((std::string(BRINDLEMOOR_CORPUS) + "/3ds/jeep1.3ds").c_str()), 0);
    EXPECT_STREQ(jeep.material(0).map(map_texture).file_name, "jeep1.jpg");
    EXPECT_FLOAT_EQ(jeep.material(0).map(map_texture).amount, 1.0f);

    // The copy cut to 4700 bytes ends inside the point list of its fifth mesh, while its first
    // chunk claims the whole file's 10654 bytes: it is rejected.
    f_scene_3ds cut;
    EXPECT_EQ(cut.load((std::string(BRINDLEMOOR_CORPUS) + "/3ds/test1-first4700.3ds").c_str()), 107);
    expect_empty(cut);
}
