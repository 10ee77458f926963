/*
 * Tests g_settings against real files in a temporary home: the fixture points HOME and
 * XDG_CONFIG_HOME there before each test, and each g_settings picks its root folder when
 * constructed. The expected roots are the config path under XDG_CONFIG_HOME, then the Varnock
 * dot-folder under HOME, then none. Loading is expected to clamp numbers, keep defaults for
 * malformed lines and cut long names. Saving is expected to replace settings.ini whole, leaving
 * nothing beside it, including when a write fails or another instance starts at the same time.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "g_settings.h"

namespace {

namespace fs = std::filesystem;

// Points both settings roots into a fresh temporary home for one test.
class settings_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random seed and the test name together keep this test's folder apart from other
        // tests' folders and from runs with another seed.
        home = fs::temp_directory_path() /
               ("brindlemoor_settings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home);
        // The variables are set before any g_settings exists, because the tests expect root() to
        // reflect the environment at construction.
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(home); }

    fs::path first_root() const { return home / "config" / "Varnock" / "Brindlemoor"; }
    fs::path second_root() const { return home / ".Varnock" / "Brindlemoor"; }

    void write_settings(const fs::path& root, const std::string& bytes)
    {
        fs::create_directories(root);
        // Binary mode keeps the test bytes such as \r and \0 exactly as given.
        std::ofstream(root / "settings.ini", std::ios::binary) << bytes;
    }

    static std::string read_file(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path home;
};

} // namespace

TEST_F(settings_test, file_contents_as_the_game_takes_them_over)
{
    using namespace std::string_literals;
    // Characters are expected clamped to 0..1 and balls to 0..2, so Character=5 gives 1 and
    // Ball=-1 gives 0. Text where a number belongs, and numbers past 32 bits, keep the default.
    struct {
        const char* what;
        std::optional<std::string> file; // none: no file at all
        const char* name;
        int character;
        int ball;
        bool sound;
    } cases[] = {
        {"first run", std::nullopt, "", 0, 0, true},
        {"empty file", "", "", 0, 0, true},
        {"all values", "PlayerName=Ann\nCharacter=1\nBall=1\nSoundEnable=0\n", "Ann", 1, 1, false},
        {"character 5", "Character=5\n", "", 1, 0, true},
        {"character -3", "Character=-3\n", "", 0, 0, true},
        {"ball 7", "Ball=7\n", "", 0, 2, true},
        {"ball -1", "Ball=-1\n", "", 0, 0, true},
        {"ball 2", "Ball=2\n", "", 0, 2, true},
        {"long name cut to 20", "PlayerName=ABCDEFGHIJKLMNOPQRSTUVWXYZ\n", "ABCDEFGHIJKLMNOPQRST", 0, 0, true},
        {"name that does not fit stays empty", "PlayerName=" + std::string(1024, 'x') + "\nBall=1\n", "", 0, 1, true},
        {"name with a zero byte", "PlayerName=Di\0ana\n"s, "Di", 0, 0, true},
        {"wrong types keep defaults", "Character=female\nBall=2.5\nSoundEnable=\nPlayerName=7\n", "7", 0, 0, true},
        {"numbers beyond 32 bits", "Ball=99999999999\nCharacter=4294967295\n", "", 0, 0, true},
        {"value names ignore case, spaces around numbers", "playername=Bo\r\nCHARACTER = 1 \r\nball=\t1\r\n", "Bo",
         1, 1, true},
        {"garbage lines", "\x01\x02\xff\xfe\n==\n[section]\nno equals sign\nUnknown=3\n=5\nBall=1\n\0\0\0garbage"s, "", 0,
         1, true},
        {"truncated file", "PlayerName=Cy\nCharacter=1\nBal", "Cy", 1, 0, true},
    };
    // Each case starts from an empty home, so a file from the previous case cannot be read.
    for (auto& c : cases) {
        fs::remove_all(home);
        fs::create_directories(home);
        if (c.file)
            write_settings(first_root(), *c.file);

        g_settings settings;
        // With a writable config home and no file yet, the first root is still chosen.
        EXPECT_EQ(fs::path(settings.root()), first_root()) << c.what;
        settings.load_settings();
        // 21 bytes hold 20 characters and a terminator, which is why the 26-letter name comes back
        // as its first 20. The 1024-byte name is longer than the 1023 the stored name can hold
        // (see the name test below), so it stays empty while Ball=1 on the next line is still
        // read.
        char name[21];
        settings.get_player_name(name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.what;
        EXPECT_EQ(settings.character_choice(), c.character) << c.what;
        EXPECT_EQ(settings.ball_choice(), c.ball) << c.what;
        EXPECT_EQ(settings.sound_choice(), c.sound) << c.what;
    }
}

TEST_F(settings_test, unreadable_file_gives_the_defaults)
{
    // A folder where the file should be: it opens but cannot be read.
    fs::create_directories(first_root() / "settings.ini");
    g_settings settings;
    // Set before loading, so the check below shows that an unreadable file leaves this field as it
    // was instead of resetting it.
    settings.character = 1;
    settings.load_settings();
    EXPECT_EQ(settings.character, 1);
    EXPECT_EQ(settings.ball, 0);
    EXPECT_EQ(settings.sound_enable, 1);
    EXPECT_STREQ(settings.player_name, "");
}

TEST_F(settings_test, save_then_load_gives_the_same_values)
{
    // The old file's Ball=2 must be replaced by the saved value, not merged with it.
    write_settings(first_root(), "PlayerName=Old\nBall=2\n");
    {
        g_settings settings;
        settings.set_player_name("Zoe Q");
        settings.character = 1;
        settings.ball = 1;
        settings.sound_enable = 0;
        std::snprintf(settings.score_server, sizeof settings.score_server, "scores.example.org:8081");
        EXPECT_TRUE(settings.save_settings());
    }
    // After a successful save no settings.ini.new may remain beside the file.
    EXPECT_FALSE(fs::exists(first_root() / "settings.ini.new"));
    g_settings settings;
    settings.load_settings();
    EXPECT_STREQ(settings.player_name, "Zoe Q");
    EXPECT_EQ(settings.character, 1);
    EXPECT_EQ(settings.ball, 1);
    EXPECT_EQ(settings.sound_enable, 0);
    EXPECT_STREQ(settings.score_server, "scores.example.org:8081");
}

TEST_F(settings_test, the_score_server_is_a_plain_host_or_the_default)
{
    // Keys ignore case and the value is trimmed. An empty value, one holding a space or tab, or a
    // 300-character host falls back to localhost:8080.
    struct {
        std::string line;
        const char* server;
    } cases[] = {
        {"", "localhost:8080"},
        {"ScoreServer=scores.example.org\n", "scores.example.org"},
        {"scoreserver = 10.0.0.7:9000 \r\n", "10.0.0.7:9000"},
        {"ScoreServer=\n", "localhost:8080"},
        {"ScoreServer=two words\n", "localhost:8080"},
        {"ScoreServer=tab\there\n", "localhost:8080"},
        {"ScoreServer=" + std::string(300, 'h') + "\n", "localhost:8080"},
    };
    // write_settings replaces the whole file, so one case's line never carries into the next.
    for (auto& c : cases) {
        write_settings(first_root(), c.line);
        g_settings settings;
        settings.load_settings();
        EXPECT_STREQ(settings.score_server, c.server) << c.line;
    }
}

TEST_F(settings_test, a_line_break_in_the_name_does_not_spill_into_other_values)
{
    g_settings settings;
    // Loading back gives the name Eve and ball 1, so the embedded Ball=2 is not read as a line of
    // its own.
    settings.set_player_name("Eve\nBall=2");
    settings.ball = 1;
    ASSERT_TRUE(settings.save_settings());
    g_settings loaded;
    loaded.load_settings();
    EXPECT_STREQ(loaded.player_name, "Eve");
    EXPECT_EQ(loaded.ball, 1);
}

TEST_F(settings_test, unwritable_first_root_falls_back_to_the_second)
{
    // A plain file where the first root's folders should be: nobody can create them.
    std::ofstream(home / "config") << "not a folder";
    g_settings settings;
    EXPECT_EQ(fs::path(settings.root()), second_root());
    settings.set_player_name("Fay");
    ASSERT_TRUE(settings.save_settings());
    // The expected file lists all five keys in this order, with defaults for the values that were
    // not set.
    EXPECT_EQ(read_file(second_root() / "settings.ini"), "PlayerName=Fay\nCharacter=0\nBall=0\nSoundEnable=1\nScoreServer=localhost:8080\n");

    g_settings loaded;
    loaded.load_settings();
    EXPECT_STREQ(loaded.player_name, "Fay");
}

TEST_F(settings_test, without_a_usable_root_nothing_is_saved)
{
    std::ofstream(home / "config") << "not a folder";
    // With both roots blocked by plain files, no folder can be created, and root() is expected to
    // be empty.
    std::ofstream(home / ".Varnock") << "not a folder";
    g_settings settings;
    EXPECT_EQ(settings.root(), "");
    settings.ball = 2;
    EXPECT_FALSE(settings.save_settings());
    settings.load_settings();
    EXPECT_EQ(settings.ball, 2); // loading without a root changes no number
}

TEST_F(settings_test, a_failed_save_keeps_the_old_file)
{
    write_settings(first_root(), "PlayerName=Kept\n");
    g_settings settings;
    // Files may grow to 8 bytes only (even for root): the new one cannot be written whole.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit normal;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &normal), 0);
    rlimit small = normal;
    // The existing file is already 16 bytes, but any new file stops at 8, so the rewrite cannot
    // finish and the old file must survive.
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    settings.set_player_name("Lost");
    bool saved = settings.save_settings();
    // The normal limit is restored before any check, so later file writes are not cut short.
    setrlimit(RLIMIT_FSIZE, &normal);
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_file(first_root() / "settings.ini"), "PlayerName=Kept\n");
    // The unfinished new file is gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(first_root()), fs::directory_iterator()), 1);
}

TEST_F(settings_test, relative_config_home_is_ignored)
{
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    g_settings settings;
    // A relative XDG_CONFIG_HOME is skipped for HOME/.config. That is a different path from
    // second_root, which uses .Varnock.
    EXPECT_EQ(fs::path(settings.root()), home / ".config" / "Varnock" / "Brindlemoor");
}

TEST_F(settings_test, player_name_operations_cut_and_terminate)
{
    g_settings settings;
    std::string long_name(2000, 'n');
    settings.set_player_name(long_name.c_str());
    // 2000 characters are cut to 1023, leaving room for the terminator in the stored name.
    EXPECT_EQ(std::string(settings.player_name).size(), 1023u);
    char small[5];
    settings.get_player_name(small, sizeof small);
    EXPECT_STREQ(small, "nnnn");
    settings.set_player_name("");
    // The buffer is prefilled, so an empty result proves get_player_name writes the terminator
    // itself.
    char name[21] = "junk";
    settings.get_player_name(name, sizeof name);
    EXPECT_STREQ(name, "");
}

TEST_F(settings_test, a_second_instance_starting_never_spoils_a_save)
{
    // Each start checks that the folder is writable while another instance saves in it.
    g_settings settings;
    ASSERT_EQ(fs::path(settings.root()), first_root());
    settings.set_player_name("Saver");
    int failed_saves = 0;
    std::atomic<bool> saving{true};
    // Constructing g_settings in a loop repeats the start-up writability check in the same folder
    // while the main thread saves.
    std::thread starts([&saving] {
        while (saving)
            g_settings starting;
    });
    for (int i = 0; i < 200; ++i) {
        // Ball cycles through 0, 1 and 2, so successive saves write different contents.
        settings.ball = i % 3;
        if (!settings.save_settings())
            failed_saves += 1;
    }
    saving = false;
    starts.join();
    EXPECT_EQ(failed_saves, 0);
    settings.ball = 2;
    ASSERT_TRUE(settings.save_settings());
    // The exact contents show the last save landed whole despite the concurrent starts.
    EXPECT_EQ(read_file(first_root() / "settings.ini"), "PlayerName=Saver\nCharacter=0\nBall=2\nSoundEnable=1\nScoreServer=localhost:8080\n");
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(fs::directory_iterator(first_root()), fs::directory_iterator()), 1);
}
