#include <gtest/gtest.h>
#include <malloc.h>
#include <mikmod.h>

#if defined(__SANITIZE_ADDRESS__)
// From AddressSanitizer's allocator interface (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "corpus.h"
#include "file_bytes.h"
#include "f_resource_package.h"
#include "f_sound.h"
#include "tar_writer.h"

namespace {

namespace fs = std::filesystem;

void put16(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8 & 0xFF);
}

void put32(std::string& s, std::uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

void put16_big(std::string& s, unsigned v)
{
    s += static_cast<char>(v >> 8 & 0xFF);
    s += static_cast<char>(v & 0xFF);
}

// A PCM WAV file with a loud sine tone.
std::string make_wav(int frames, int channels = 1, int bits = 16, int rate = 22050)
{
    int align = channels * bits / 8;
    std::string data;
    for (int i = 0; i < frames; ++i) {
        double v = std::sin(i * 2 * M_PI * 440.0 / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 16) {
                put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 20000)));
            } else if (bits == 24) {
                data += '\0';
                put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(v * 20000)));
            } else
                data += static_cast<char>(128 + static_cast<int>(v * 100));
        }
    }
    std::string w = "RIFF";
    put32(w, static_cast<std::uint32_t>(36 + data.size()));
    w += "WAVEfmt ";
    put32(w, 16);
    put16(w, 1);
    put16(w, static_cast<unsigned>(channels));
    put32(w, static_cast<std::uint32_t>(rate));
    put32(w, static_cast<std::uint32_t>(rate * align));
    put16(w, static_cast<unsigned>(align));
    put16(w, static_cast<unsigned>(bits));
    w += "data";
    put32(w, static_cast<std::uint32_t>(data.size()));
    return w + data;
}

// A four-channel 31-instrument module: one pattern whose first row starts a looped
// square wave, so the tune sounds for as long as it plays.
std::string make_mod(int sample_words = 16)
{
    std::string m(20, '\0');
    m.replace(0, 4, "tone");
    for (int i = 0; i < 31; ++i) {
        std::string h(22, '\0');
        if (i == 0) {
            put16_big(h, static_cast<unsigned>(sample_words));
            h += '\0';             // finetune
            h += static_cast<char>(64); // volume
            put16_big(h, 0);       // loop start
            put16_big(h, static_cast<unsigned>(sample_words));
        } else {
            put16_big(h, 0);
            h += '\0';
            h += '\0';
            put16_big(h, 0);
            put16_big(h, 1);
        }
        m += h;
    }
    m += static_cast<char>(1);   // song length
    m += static_cast<char>(127); // restart
    std::string orders(128, '\0');
    m += orders;
    m += "M.K.";
    std::string pattern(1024, '\0');
    // Row 0, channel 0: instrument 1 at period 428.
    pattern[0] = static_cast<char>(0x00 | (428 >> 8));
    pattern[1] = static_cast<char>(428 & 0xFF);
    pattern[2] = static_cast<char>(0x10);
    m += pattern;
    for (int i = 0; i < sample_words * 2; ++i)
        m += static_cast<char>((i / 16) % 2 ? 100 : -100);
    return m;
}

// The sample values of the disk writer's output (16-bit stereo).
std::vector<std::int16_t> output_samples(const fs::path& path)
{
    std::string bytes = read_file(path);
    std::vector<std::int16_t> samples;
    std::size_t data = bytes.find("data");
    if (data == std::string::npos)
        return samples;
    for (std::size_t i = data + 8; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    static_cast<unsigned char>(bytes[i + 1]) << 8));
    return samples;
}

int loudest(const std::vector<std::int16_t>& samples)
{
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

std::size_t allocated_bytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

void register_disk_writer()
{
    MikMod_RegisterDriver(&drv_wav);
}

// Every test plays into libmikmod's WAV disk writer in a folder of its own.
class sound_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("brindlemoor_sound_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        output = folder / "out.wav";
        f_sound_platform::set_driver_setup(register_disk_writer, ("file=" + output.string()).c_str());
        write_file(folder / "tone.wav", make_wav(11025));
        write_file(folder / "tune.mod", make_mod());
    }
    void TearDown() override
    {
        f_sound_platform::shut_down();
        fs::remove_all(folder);
    }

    std::string path(const char* name) const { return (folder / name).string(); }

    // Lets the update thread write at least bytes of output after the header.
    void wait_for_output(std::uintmax_t bytes = 65536) const
    {
        // Up to 30 s: a loaded machine can starve the update thread for a while.
        for (int i = 0; i < 3000; ++i) {
            std::error_code error;
            if (fs::file_size(output, error) >= 44 + bytes)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the update thread wrote no output";
    }

    // Shuts the library down (which completes the output file) and returns what was played.
    std::vector<std::int16_t> played()
    {
        f_sound_platform::shut_down();
        return output_samples(output);
    }

    fs::path folder;
    fs::path output;
};

} // namespace

TEST_F(sound_test, effect_sounds_without_music)
{
    f_sound sound(nullptr);
    sound.load_sample(path("tone.wav").c_str(), 1);
    ASSERT_TRUE(sound.has_sample(1));
    EXPECT_GE(sound.play_sample(1), 0);
    wait_for_output();
    EXPECT_GT(loudest(played()), 3000);
}

TEST_F(sound_test, eight_bit_effect_sounds)
{
    write_file(folder / "tone8.wav", make_wav(11025, 1, 8));
    f_sound sound(nullptr);
    sound.load_sample(path("tone8.wav").c_str(), 0);
    ASSERT_TRUE(sound.has_sample(0));
    EXPECT_GE(sound.play_sample(0), 0);
    wait_for_output();
    EXPECT_GT(loudest(played()), 3000);
}

TEST_F(sound_test, with_sound_off_nothing_is_audible)
{
    f_sound sound(nullptr);
    sound.load_sample(path("tone.wav").c_str(), 1);
    // With the output on and nothing playing, the update thread feeds it silence: it runs.
    sound.set_sound(true);
    wait_for_output(4096);
    sound.set_sound(false);
    EXPECT_FALSE(sound.sound_on());
    std::uintmax_t mixed = fs::file_size(output);
    EXPECT_EQ(sound.play_sample(1), -1);
    EXPECT_EQ(sound.play_music(path("tune.mod").c_str()), 0);
    EXPECT_TRUE(Player_Active());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(fs::file_size(output), mixed); // nothing mixed while off
    EXPECT_EQ(loudest(played()), 0);
}

TEST_F(sound_test, switching_on_makes_running_music_audible)
{
    f_sound sound(nullptr);
    sound.set_sound(false);
    ASSERT_EQ(sound.play_music(path("tune.mod").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(fs::file_size(output), 44u); // nothing mixed while off
    sound.set_sound(true);
    wait_for_output();
    EXPECT_GT(loudest(played()), 1000);
}

TEST_F(sound_test, missing_effect_leaves_its_slot_silent)
{
    f_sound sound(nullptr);
    sound.load_sample(path("tone.wav").c_str(), 8);
    ASSERT_TRUE(sound.has_sample(8));
    // Reloading a slot empties it first; a file that is missing leaves it empty.
    sound.load_sample(path("sndhittm.wav").c_str(), 8);
    EXPECT_FALSE(sound.has_sample(8));
    sound.load_sample(path("tone.wav").c_str(), 7);
    sound.set_sound(true);
    EXPECT_EQ(sound.play_sample(8), -1);
    wait_for_output();
    EXPECT_EQ(loudest(played()), 0);
}

TEST_F(sound_test, third_effect_takes_one_of_the_two_voices)
{
    f_sound sound(nullptr);
    sound.load_sample(path("tone.wav").c_str(), 2);
    int first = sound.play_sample(2);
    int second = sound.play_sample(2);
    int third = sound.play_sample(2);
    EXPECT_GE(first, 0);
    EXPECT_GE(second, 0);
    EXPECT_NE(first, second);
    EXPECT_TRUE(third == first || third == second) << third;
}

TEST_F(sound_test, music_plays_and_a_second_module_frees_the_first)
{
    // Modules with a large sample, so that one left behind would show in the heap.
    write_file(folder / "big_a.mod", make_mod(60000));
    write_file(folder / "big_b.mod", make_mod(60000));
    f_sound sound(nullptr);
    ASSERT_EQ(sound.play_music(path("big_a.mod").c_str()), 0);
    ASSERT_TRUE(Player_Active());
    MODULE* first = Player_GetModule();
    ASSERT_NE(first, nullptr);
    std::size_t before = allocated_bytes();
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(sound.play_music(path(i % 2 ? "big_a.mod" : "big_b.mod").c_str()), 0);
        EXPECT_TRUE(Player_Active());
    }
    std::size_t after = allocated_bytes();
    // Each module holds at least 120000 sample bytes; eight kept ones would add far more.
    EXPECT_LT(after, before + 400000) << before << " -> " << after;
    // Output mixed while the modules were switched may all be silence: the last one is heard
    // in what follows.
    wait_for_output(fs::file_size(output) - 44 + 65536);
    sound.stop_music();
    EXPECT_EQ(Player_GetModule(), nullptr);
    EXPECT_GT(loudest(played()), 1000);
}

TEST_F(sound_test, missing_or_damaged_music_is_silent)
{
    write_file(folder / "noise.mod", std::string(3000, '\x55'));
    f_sound sound(nullptr);
    EXPECT_EQ(sound.play_music(path("missing.xm").c_str()), result_not_found);
    EXPECT_EQ(sound.play_music(path("noise.mod").c_str()), 0);
    EXPECT_FALSE(Player_Active());
}

TEST_F(sound_test, package_members_play_like_loose_files)
{
    std::string wav = make_wav(11025);
    std::string mod = make_mod();
    std::string archive = tar_member("pkg_tone.wav", wav) + tar_member("pkg_tune.mod", mod) +
                          tar_member("after.bin", std::string(4096, '\x7f')) + std::string(1024, '\0');
    write_file(folder / "sounds.gpk", archive);
    ASSERT_EQ(add_package(path("sounds.gpk").c_str()), result_ok);

    // The reader sees exactly the member: its size, its bytes, its end.
    MREADER* reader = nullptr;
    ASSERT_EQ(f_sound_platform::open_reader("pkg_tone.wav", &reader), result_ok);
    EXPECT_EQ(reader->Seek(reader, 0, SEEK_END), 0);
    EXPECT_EQ(reader->Tell(reader), static_cast<long>(wav.size()));
    EXPECT_EQ(reader->Seek(reader, -4, SEEK_END), 0);
    EXPECT_EQ(reader->Tell(reader), static_cast<long>(wav.size()) - 4);
    EXPECT_EQ(reader->Seek(reader, 0, SEEK_SET), 0);
    std::string bytes(wav.size(), '\0');
    EXPECT_TRUE(reader->Read(reader, &bytes[0], bytes.size()));
    EXPECT_EQ(bytes, wav);
    EXPECT_FALSE(reader->Eof(reader));
    char beyond[4] = {1, 1, 1, 1};
    EXPECT_FALSE(reader->Read(reader, beyond, sizeof beyond));
    EXPECT_EQ(std::string(beyond, 4), std::string(4, '\0'));
    EXPECT_TRUE(reader->Eof(reader));
    EXPECT_EQ(reader->Seek(reader, 0, SEEK_SET), 0);
    EXPECT_FALSE(reader->Eof(reader));
    EXPECT_EQ(reader->Get(reader), 'R');
    EXPECT_EQ(reader->Seek(reader, -1, SEEK_SET), -1);
    f_sound_platform::close_reader(reader);

    f_sound sound(nullptr);
    sound.load_sample("pkg_tone.wav", 3);
    ASSERT_TRUE(sound.has_sample(3));
    EXPECT_EQ(sound.play_music("pkg_tune.mod"), 0);
    EXPECT_TRUE(Player_Active());
    EXPECT_GE(sound.play_sample(3), 0);
    wait_for_output();
    EXPECT_GT(loudest(played()), 3000);
}

TEST_F(sound_test, damaged_and_unsupported_wav_files_leave_the_slot_empty)
{
    std::string good = make_wav(2000);
    std::string no_data = good.substr(0, 36);
    std::string bad_chunk = good;
    bad_chunk[40] = '\xff'; // data length far beyond the file
    bad_chunk[41] = '\xff';
    bad_chunk[42] = '\xff';
    bad_chunk[43] = '\x7f';
    struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 12)},
        {"cut in the format chunk", good.substr(0, 30)},
        {"no data chunk", no_data},
        {"cut in the data", good.substr(0, 1000)},
        {"data length beyond the file", bad_chunk},
        {"stereo", make_wav(2000, 2)},
        {"24-bit", make_wav(2000, 1, 24)},
        {"not a wav", std::string(500, 'x')},
    };
    f_sound sound(nullptr);
    for (auto& c : cases) {
        write_file(folder / "bad.wav", c.bytes);
        sound.load_sample(path("bad.wav").c_str(), 4);
        EXPECT_FALSE(sound.has_sample(4)) << c.what;
        EXPECT_EQ(sound.play_sample(4), -1) << c.what;
    }
    write_file(folder / "bad.wav", good);
    sound.load_sample(path("bad.wav").c_str(), 4);
    EXPECT_TRUE(sound.has_sample(4));
}

TEST_F(sound_test, real_world_files_load_or_fail_cleanly)
{
    SKIP_WITHOUT_CORPUS();
    struct {
        const char* file;
        bool loads;
    } wavs[] = {
        {"libxmp-blip.wav", true},
        {"libxmp-blip8.wav", true},
        {"libxmp-buzz.wav", true},
        {"libxmp-blip-first2000.wav", false}, // truncated
        {"libxmp-blip-first30.wav", false},   // truncated
        {"libxmp-send.wav", false},           // stereo
        {"pluck-pcm8.wav", false},            // stereo
        {"pluck-pcm16.wav", false},
        {"pluck-pcm24.wav", false},
        {"pluck-pcm24-ext.wav", false},
        {"pluck-pcm32.wav", false},
    };
    const fs::path corpus = fs::path(BRINDLEMOOR_CORPUS) / "music";
    f_sound sound(nullptr);
    for (auto& w : wavs) {
        sound.load_sample((corpus / w.file).c_str(), 5);
        EXPECT_EQ(sound.has_sample(5), w.loads) << w.file;
        if (w.loads) {
            EXPECT_GE(sound.play_sample(5), 0) << w.file;
        }
    }
    // A module that loads plays at once, with the song length its header gives; a file the
    // library refuses leaves no module. The copy of the XM cut at 1000 bytes still holds its
    // patterns and its instrument whole: only the tracker's own extra data after them is cut.
    struct {
        const char* file;
        int song_length; // 0: refused
    } modules[] = {
        {"libxmp-bidi_sync.xm", 1}, {"libxmp-ft2_note_range.xm", 3}, {"libxmp-test.xm", 1},
        {"openmpt-test.xm", 2},     {"openmpt-test.mod", 4},         {"openmpt-test-first1000.xm", 2},
        {"openmpt-test-first2000.mod", 0},
    };
    for (auto& m : modules) {
        EXPECT_EQ(sound.play_music((corpus / m.file).c_str()), 0) << m.file;
        MODULE* module = Player_GetModule();
        EXPECT_EQ(module == nullptr ? 0 : module->numpos, m.song_length) << m.file;
        EXPECT_EQ(Player_Active(), m.song_length != 0) << m.file;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sound.stop_music();
}

TEST_F(sound_test, sound_system_starts_again_after_shut_down)
{
    {
        f_sound sound(nullptr);
        sound.load_sample(path("tone.wav").c_str(), 0);
        EXPECT_GE(sound.play_sample(0), 0);
    }
    f_sound_platform::shut_down();
    f_sound_platform::shut_down(); // a second shut-down does nothing
    f_sound sound(nullptr);
    EXPECT_FALSE(sound.has_sample(0));
    sound.load_sample(path("tone.wav").c_str(), 0);
    EXPECT_GE(sound.play_sample(0), 0);
    wait_for_output();
    EXPECT_GT(loudest(played()), 3000);
}

TEST_F(sound_test, reloading_a_slot_stops_the_effect_it_was_playing)
{
    // A long effect, replaced while it plays by a much shorter one, which takes over the
    // freed sample's handle: the old voice must not go on reading with the old length.
    write_file(folder / "long.wav", make_wav(22050 * 4));
    write_file(folder / "short.wav", make_wav(64));
    f_sound sound(nullptr);
    sound.load_sample(path("long.wav").c_str(), 6);
    int voice = sound.play_sample(6);
    ASSERT_GE(voice, 0);
    wait_for_output(8192);
    ASSERT_FALSE(Voice_Stopped(static_cast<SBYTE>(voice)));
    sound.load_sample(path("short.wav").c_str(), 6);
    ASSERT_TRUE(sound.has_sample(6));
    EXPECT_TRUE(Voice_Stopped(static_cast<SBYTE>(voice)));
    // The mixer goes on without reading the freed sample (ASan shows such a read).
    wait_for_output(fs::file_size(output) - 44 + 65536);
}
