/*
 * Tests the path helpers on Windows and POSIX forms: strip_file_name cuts a path back to its
 * folder and reports whether it cut anything, file_name_part returns the last name in a path, and
 * cut_build_folder drops one trailing build folder. Each case is first copied into a 260-byte
 * buffer, because strip_file_name and cut_build_folder change the string in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "f_path.h"
#include "g_entry.h"

TEST(path, strip_file_name)
{
    struct {
        const char* path;
        const char* folder;
        bool cut;
    } cases[] = {
        {"C:\\Games\\Golf\\game.exe", "C:\\Games\\Golf", true},
        {"C:\\game.exe", "C:\\", true},
        {"game.exe", "", true},
        {"", "", false},
        {"/usr/games/brindlemoor", "/usr/games", true},
        {"/brindlemoor", "/", true},
        {"\\\\server\\share", "\\\\server", true},
    };
    // A root keeps its separator ("C:\\" and "/"), a bare name leaves an empty string, and among
    // these cases only the empty path reports no cut.
    for (auto& c : cases) {
        char buffer[260];
        std::strcpy(buffer, c.path);
        EXPECT_EQ(strip_file_name(buffer), c.cut) << c.path;
        EXPECT_STREQ(buffer, c.folder) << c.path;
    }
}

TEST(path, file_name_part)
{
    struct {
        const char* path;
        const char* part;
    } cases[] = {
        {"..\\win32\\f_list.h", "f_list.h"},
        {"C:\\dir\\", "dir\\"},
        {"../linux/f_list.h", "f_list.h"},
        {"/home/dir/", "dir/"},
        {"name", "name"},
    };
    // A trailing separator stays with the last name, so "C:\\dir\\" yields "dir\\", and a null
    // pointer comes back as null.
    for (auto& c : cases) {
        char buffer[260];
        std::strcpy(buffer, c.path);
        EXPECT_STREQ(file_name_part(buffer), c.part) << c.path;
    }
    EXPECT_EQ(file_name_part(static_cast<char*>(nullptr)), nullptr);
}

TEST(path, build_folders_are_cut_once)
{
    struct {
        const char* folder;
        const char* result;
    } cases[] = {
        {"C:\\Games\\Release", "C:\\Games"},
        {"C:\\Games\\DEBUG", "C:\\Games"},
        {"C:\\Games\\xdebug", "C:\\Games\\xdebug"},
        {"C:\\debug", "C:"},
        {"C:\\x\\debug\\release", "C:\\x\\debug"},
        {"/opt/golf/Debug", "/opt/golf"},
        {"/opt/golf/release", "/opt/golf"},
        {"/opt/golf", "/opt/golf"},
        {"debug", "debug"},
    };
    // Only the last folder is matched, in any letter case and only as a whole name: "xdebug"
    // stays, "debug\\release" loses just "release", and a bare "debug" with no separator before it
    // is kept.
    for (auto& c : cases) {
        char buffer[260];
        std::strcpy(buffer, c.folder);
        cut_build_folder(buffer);
        EXPECT_STREQ(buffer, c.result) << c.folder;
    }
}
