/*
 * Tests reading game files out of tar-format packages through f_resource_package and f_resource.
 * Opening a package and calling find_member walks the headers block by block and, on a match,
 * turns an f_resource into a view bounded to that member's bytes, which shares the package's file
 * position. f_resource::open asks the registered packages before it tries a loose file. The
 * archives come from the system tar in four formats, from the tar_member and tar_header helpers,
 * or from damaged bytes, each written into a scratch_folder of its own, and each outcome is
 * checked as a result code.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "f_resource_package.h"
#include "tar_writer.h"

namespace fs = std::filesystem;

namespace {

// Bytes that differ from position to position, so a read from the wrong place shows.
std::string pattern(std::size_t size, int seed)
{
    // Each byte is a lower-case letter stepping by 7 through the alphabet: with seed 1, byte 0 is
    // b ((0*7+1)%26 = 1) and byte 1 is i (8); the seed shifts the start so different tests get
    // different patterns.
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + static_cast<std::size_t>(seed)) % 26);
    return s;
}

// A folder of its own for each test, removed afterwards.
class scratch_folder {
public:
    scratch_folder()
    {
        // mkdtemp replaces the XXXXXX in place, creates the directory and returns the array, which
        // path_ copies before the array goes out of scope.
        char name[] = "/tmp/brindlemoor_resource_XXXXXX";
        path_ = mkdtemp(name);
    }
    // remove_all takes the whole tree, including the symlinks the tests create inside it.
    ~scratch_folder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

    fs::path write(const std::string& name, const std::string& bytes) const
    {
        fs::path p = path_ / name;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and is complete when write returns; binary mode keeps every byte as given.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    fs::path path_;
};

// The whole file from its start, using the size that seek(2, 0) and tell report.
std::string read_all(f_resource& file)
{
    // Origin 2 with offset 0 puts the position at the end, so tell reports the size; the position
    // is then rewound before the read.
    EXPECT_EQ(file.seek(2, 0), result_ok);
    int size = -1;
    EXPECT_EQ(file.tell(&size), result_ok);
    EXPECT_EQ(file.seek(0, 0), result_ok);
    std::string data(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    // A read of zero bytes returns result_io_failure, so an empty file skips the read and yields
    // an empty string.
    if (size > 0) {
        EXPECT_EQ(file.read(&data[0], size), result_ok);
    }
    return data;
}

// Registers a package for the duration of a test and takes it out again.
class registered_package {
public:
    explicit registered_package(const fs::path& path)
    {
        // Pushing onto resource_providers is what makes f_resource::open consult the package; the
        // destructor takes it out so later tests do not find its members.
        EXPECT_EQ(package_.open(path.c_str(), resource_mode_read), result_ok);
        resource_providers().push_back(&package_);
    }
    ~registered_package() { resource_providers().remove(&package_); }
    f_resource_package& package() { return package_; }

private:
    f_resource_package package_;
};

// Keeps the current directory of the test process unchanged across a test.
class directory_change {
public:
    // When declared after a scratch_folder, this object is destroyed first, so the old directory
    // is back before the folder is removed.
    explicit directory_change(const fs::path& to) : previous_(fs::current_path()) { fs::current_path(to); }
    ~directory_change() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

} // namespace

TEST(resource, archives_written_by_tar_in_every_format)
{
    // 513 bytes need two 512-byte blocks, so the member after big.bin only turns up if the search
    // skips both.
    const std::string big = pattern(513, 1);
    const std::string long_name(120, 'n');
    scratch_folder folder;
    folder.write("in/sub/inner.txt", "inner");
    folder.write("in/empty.dat", "");
    folder.write("in/big.bin", big);
    folder.write("in/" + long_name, "long");
    folder.write("in/gr\xc3\xbc\xc3\x9f" "e.txt", "greetings");
    folder.write("in/buttonbg.png", "buttons");
    folder.write("in/after.txt", "after");
    // link.png is a symbolic link to buttonbg.png and is archived as a link entry, which must not
    // be found as a file.
    fs::create_symlink("buttonbg.png", folder.path() / "in/link.png");

    // Names match the whole stored path without regard to letter case: a file name without its
    // folder, a directory and a link entry are all not found.
    struct {
        std::string name;
        int result;
        std::string contents;
    } lookups[] = {
        {"buttonbg.png", result_ok, "buttons"},
        {"ButtonBG.PNG", result_ok, "buttons"},
        {"big.bin", result_ok, big},
        {"after.txt", result_ok, "after"},
        {"sub/inner.txt", result_ok, "inner"},
        {"gr\xc3\xbc\xc3\x9f" "e.txt", result_ok, "greetings"},
        {"sub", result_not_found, ""},
        {"sub/", result_not_found, ""},
        {"link.png", result_not_found, ""},
        {"inner.txt", result_not_found, ""},
        {"missing.png", result_not_found, ""},
        // At most 99 characters of a name are stored: a longer one never matches.
        {long_name, result_not_found, ""},
        {long_name.substr(0, 100), result_not_found, ""},
        {long_name.substr(0, 99), result_not_found, ""},
    };
    for (const char* format : {"gnu", "ustar", "pax", "v7"}) {
        SCOPED_TRACE(format);
        fs::path archive = folder.path() / (std::string(format) + ".gpk");
        // Paths are quoted for the shell and tar's messages are thrown away; the exit status is
        // ignored because v7 reports failure for names it cannot store, so the test only asserts
        // that the archive exists.
        std::string command = std::string("tar --format=") + format + " -cf '" + archive.string() + "' -C '" +
                              (folder.path() / "in").string() + "' sub link.png empty.dat big.bin " + long_name +
                              " gr\xc3\xbc\xc3\x9f" "e.txt buttonbg.png after.txt 2>/dev/null";
        // v7 cannot store every name; tar then still writes the rest and says so.
        std::system(command.c_str());
        ASSERT_TRUE(fs::exists(archive));

        f_resource_package package;
        ASSERT_EQ(package.open(archive.c_str(), resource_mode_read), result_ok);
        for (auto& l : lookups) {
            SCOPED_TRACE(l.name);
            f_resource member;
            EXPECT_EQ(package.find_member(l.name.c_str(), &member), l.result);
            if (l.result == result_ok) {
                EXPECT_EQ(read_all(member), l.contents);
            }
            // A failed lookup leaves the view closed, a successful one leaves it open.
            EXPECT_EQ(member.is_open(), l.result == result_ok);
        }
        // A member of size 0 is found, and it is empty.
        f_resource empty;
        // empty.dat is found like any other member, yet its first one-byte read already fails.
        ASSERT_EQ(package.find_member("empty.dat", &empty), result_ok);
        EXPECT_EQ(empty.size(), 0);
        char byte;
        EXPECT_EQ(empty.read(&byte, 1), result_io_failure);
    }
}

TEST(resource, hand_made_archive_with_skipped_entries_and_no_end_block)
{
    const std::string big = pattern(513, 2);
    // Two entries named sound.png, of types 5 and 2, precede the real file, and the archive stops
    // after last.txt with no zero blocks.
    const std::string archive = tar_member("sound.png", "", '5') + tar_member("sound.png", "", '2') +
                                tar_member("empty.dat", "") + tar_member("big.bin", big) +
                                tar_member("sound.png", "the sound picture") + tar_member("last.txt", "last");
    scratch_folder folder;
    fs::path path = folder.write("hand.gpk", archive);
    f_resource_package package;
    ASSERT_EQ(package.open(path.c_str(), resource_mode_read), result_ok);

    // The directory and the link entry of the same name are passed over.
    f_resource member;
    ASSERT_EQ(package.find_member("sound.png", &member), result_ok);
    EXPECT_EQ(read_all(member), "the sound picture");
    member.close();

    // The 513-byte member takes two blocks; the search finds the entry behind it.
    ASSERT_EQ(package.find_member("big.bin", &member), result_ok);
    EXPECT_EQ(read_all(member), big);
    member.close();
    ASSERT_EQ(package.find_member("last.txt", &member), result_ok);
    EXPECT_EQ(read_all(member), "last");
    member.close();

    // A member of size 0 is an empty view: its end is its start, and the first read finds the
    // end of the file instead of the package's next header.
    ASSERT_EQ(package.find_member("empty.dat", &member), result_ok);
    // Seeking to the end of a size 0 view gives position 0.
    EXPECT_EQ(member.seek(2, 0), result_ok);
    int position = -1;
    EXPECT_EQ(member.tell(&position), result_ok);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(member.seek(0, 0), result_ok);
    char first[8] = {};
    // The failed read copies nothing: the first byte of the buffer keeps its 0.
    EXPECT_EQ(member.read(first, 1), result_io_failure);
    EXPECT_EQ(first[0], 0);
    member.close();

    // Without the end block a missing name runs into the end of the file.
    EXPECT_EQ(package.find_member("missing", &member), result_io_failure);
    EXPECT_FALSE(member.is_open());

    // The listing walks the same entries and ends the same way.
    std::vector<std::string> listed;
    // The callback records type, size and name of each entry and returns true for every one.
    auto list = [](const f_package_entry& entry, void* data) {
        static_cast<std::vector<std::string>*>(data)->push_back(std::string(1, entry.type) + " " +
                                                                std::to_string(entry.size) + " " + entry.name);
        return true;
    };
    // The listing reports the skipped entries too, in file order, and ends with result_io_failure
    // where the file runs out.
    EXPECT_EQ(package.list_members(list, &listed), result_io_failure);
    EXPECT_EQ(listed, (std::vector<std::string>{"5 0 sound.png", "2 0 sound.png", "0 0 empty.dat", "0 513 big.bin",
                                                 "0 17 sound.png", "0 4 last.txt"}));
}

TEST(resource, names_of_99_characters_match_whole_and_longer_ones_never)
{
    // name99 is 95 letters plus .png, 99 characters, which fits the 100-byte name field with its
    // terminator; name100 is 100 characters and fills the field with none.
    const std::string name99 = std::string(95, 'l') + ".png";
    const std::string name100 = std::string(96, 'u') + ".png";
    // The header announces 3 bytes; the next 512 bytes are its one data block holding 100 and zero
    // padding, and two zero blocks close the archive.
    std::string unterminated = tar_header(name100, 3);
    unterminated += "100" + std::string(509, '\0');
    const std::string archive = tar_member(name99, "99!") + unterminated + std::string(1024, '\0');
    // A difference only in letter case still matches; one character more or fewer never does, so a
    // stored name must equal the wanted one whole.
    struct {
        std::string wanted;
        int result;
    } cases[] = {
        {name99, result_ok},
        {std::string(95, 'L') + ".PNG", result_ok},
        {name99 + "x", result_not_found},
        {name99 + std::string(50, 'x'), result_not_found},
        {name99.substr(0, 98), result_not_found},
        // The second header fills all 100 bytes of its name field.
        {name100, result_not_found},
        {name100.substr(0, 99), result_not_found},
    };
    scratch_folder folder;
    fs::path path = folder.write("names.gpk", archive);
    f_resource_package package;
    ASSERT_EQ(package.open(path.c_str(), resource_mode_read), result_ok);
    for (auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        f_resource member;
        EXPECT_EQ(package.find_member(c.wanted.c_str(), &member), c.result);
        if (c.result == result_ok) {
            EXPECT_EQ(read_all(member), "99!");
        }
    }
}

TEST(resource, damaged_packages_give_result_codes)
{
    // header_only announces 1000 bytes of data, but only 100 follow it.
    const std::string header_only = tar_header("a", 1000);
    std::string spaced = tar_header("spaced", 0);
    // Offset 124 is the size field of a tar header; here it becomes three spaces and octal 12,
    // that is 10 bytes, which round up to one block, so the pattern block that follows must be
    // skipped as data for x to be found.
    std::memcpy(&spaced[124], "   12\0", 6);
    std::string random(64 * 1024, '\0');
    // A fixed seed gives the same bytes in every run; each byte is the top byte of the state.
    unsigned state = 12345;
    for (char& c : random) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    // Puts a 12-byte size field into a header named huge and appends member x and two zero blocks,
    // so a size read as 0 lets the search reach x while any large size skips past the file's end.
    auto with_size = [](const char* field) {
        std::string h = tar_header("huge", 0);
        // The 11-digit strings are copied with their terminator; the 12-digit one fills all 12
        // bytes.
        std::memcpy(&h[124], field, 12);
        return h + tar_member("x", "x") + std::string(1024, '\0');
    };
    // Every size from 2^31 - 1 upward ends the lookup in result_io_failure; only the size that is
    // not a number and the spaced size let the search reach x.
    struct {
        const char* what;
        std::string bytes;
        const char* wanted;
        int result;
    } cases[] = {
        {"empty file", "", "x", result_io_failure},
        {"half a header", std::string(300, 'q'), "x", result_io_failure},
        {"member data cut short", header_only + std::string(100, 'd'), "x", result_io_failure},
        {"size 2^31", with_size("20000000000"), "x", result_io_failure},
        {"size 2^31 - 1, whose blocks pass 2^31", with_size("17777777777"), "x", result_io_failure},
        {"largest size the field holds", with_size("77777777777"), "x", result_io_failure},
        {"size with a digit run past 32 bits", with_size("777777777777"), "x", result_io_failure},
        {"size that is not a number reads as 0", with_size("zzzzzzzzzzz"), "x", result_ok},
        {"leading spaces before the size", spaced + pattern(512, 3) + tar_member("x", "x"), "x", result_ok},
        {"random bytes", random, "x", result_io_failure},
        {"random bytes, then a zero block", random + std::string(512, '\0'), "missing", result_io_failure},
    };
    scratch_folder folder;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path path = folder.write("damaged.gpk", c.bytes);
        f_resource_package package;
        ASSERT_EQ(package.open(path.c_str(), resource_mode_read), result_ok);
        f_resource member;
        int result = package.find_member(c.wanted, &member);
        // Random bytes may stop the search with a read failure or a miss depending on how they
        // parse, so either is accepted; rfind at position 0 checks only for the prefix random.
        if (std::string(c.what).rfind("random", 0) == 0) {
            EXPECT_TRUE(result == result_io_failure || result == result_not_found) << result;
        } else {
            EXPECT_EQ(result, c.result);
        }
        // Whatever the result, the view is open only when it was result_ok.
        EXPECT_EQ(member.is_open(), result == result_ok);
    }

    // A member whose data is cut short opens, and reading it fails instead of reading past
    // the end of the file.
    fs::path path = folder.write("short.gpk", tar_header("a", 1000) + std::string(100, 'd'));
    f_resource_package package;
    ASSERT_EQ(package.open(path.c_str(), resource_mode_read), result_ok);
    f_resource member;
    ASSERT_EQ(package.find_member("a", &member), result_ok);
    std::vector<char> data(1000);
    // find_member succeeds, but a read of the announced size fails because the file ends first.
    EXPECT_EQ(member.read(data.data(), 1000), result_io_failure);
}

TEST(resource, names_are_reduced_against_the_current_directory)
{
    scratch_folder folder;
    // Work is the real folder and work a directory symlink to it, so the two paths differ only in
    // case yet reach the same files.
    fs::path work = folder.path() / "Work";
    folder.write("Work/buttonbg.png", "loose");
    folder.write("Work/other.txt", "other");
    folder.write("Work/sub/buttonbg.png", "loose in sub");
    fs::create_directory_symlink(work, folder.path() / "work");
    // The package holds only buttonbg.png, with contents differing from the loose copy, so each
    // case shows whether a name reached the package or the loose files.
    fs::path archive = folder.write("data.gpk", tar_member("buttonbg.png", "packaged") + std::string(1024, '\0'));
    registered_package registered(archive);
    directory_change change(work);

    // The current directory as the process reports it, used to build absolute names that get cut
    // back to buttonbg.png.
    const std::string cwd = fs::current_path().string();
    const std::string other_case = (folder.path() / "work").string();
    // A prefix equal to the current directory, with either slash, is cut off and the rest asked of
    // the package; ./ and sub/ names are not reduced and open loose files. Mode 7 gives
    // result_unsupported for a loose file, while a packaged name still opens.
    struct {
        std::string name;
        int mode;
        int result;
        const char* contents;
    } cases[] = {
        {"buttonbg.png", resource_mode_read, result_ok, "packaged"},
        {"BUTTONBG.PNG", resource_mode_read, result_ok, "packaged"},
        {cwd + "/buttonbg.png", resource_mode_read, result_ok, "packaged"},
        {cwd + "\\buttonbg.png", resource_mode_read, result_ok, "packaged"},
        // A directory that differs from the current one, if only in case, is not cut off: the
        // name then opens as a loose file.
        {other_case + "/buttonbg.png", resource_mode_read, result_ok, "loose"},
        {"sub/buttonbg.png", resource_mode_read, result_ok, "loose in sub"},
        {cwd + "/sub/buttonbg.png", resource_mode_read, result_ok, "loose in sub"},
        {"./buttonbg.png", resource_mode_read, result_ok, "loose"},
        {"other.txt", resource_mode_read, result_ok, "other"},
        {"missing.txt", resource_mode_read, result_not_found, ""},
        // Packages are asked before the mode is looked at.
        {"buttonbg.png", 7, result_ok, "packaged"},
        {"other.txt", 7, result_unsupported, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        f_resource file;
        EXPECT_EQ(file.open(c.name.c_str(), c.mode), c.result);
        if (c.result == result_ok) {
            EXPECT_EQ(read_all(file), c.contents);
        }
        EXPECT_EQ(file.is_open(), c.result == result_ok);
    }
}

TEST(resource, seek_tell_and_read_in_a_member_view)
{
    // Layout: data.bin's header at file offset 0, its 513 bytes in two blocks from 512,
    // after.txt's header at 1536 and its data at 2048, then two zero blocks, 3584 bytes in all;
    // the view starts at 512.
    const std::string data = pattern(513, 4);
    const std::string after = tar_member("after.txt", "after");
    scratch_folder folder;
    fs::path path = folder.write("data.gpk", tar_member("data.bin", data) + after + std::string(1024, '\0'));
    f_resource_package package;
    ASSERT_EQ(package.open(path.c_str(), resource_mode_read), result_ok);
    f_resource member;
    ASSERT_EQ(package.find_member("data.bin", &member), result_ok);

    // Origin 0 counts from the start, 1 from the current position and 2 back from the member's
    // end: {1, -15} goes from 15 to 0, {2, 13} to 513 - 13 = 500. Unknown origins fail and leave
    // the position at 512.
    struct {
        int origin;
        int offset;
        int seek_result;
        int position;
    } steps[] = {
        {0, 10, result_ok, 10},
        {1, 5, result_ok, 15},
        {1, -15, result_ok, 0},
        {2, 0, result_ok, 513},
        {2, 13, result_ok, 500},
        {0, 512, result_ok, 512},
        {3, 0, result_unsupported, 512},
        {-1, 0, result_unsupported, 512},
    };
    for (auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "seek(" << s.origin << ", " << s.offset << ")");
        EXPECT_EQ(member.seek(s.origin, s.offset), s.seek_result);
        int position = -1;
        EXPECT_EQ(member.tell(&position), result_ok);
        EXPECT_EQ(position, s.position);
        // Below the end one byte is read and checked against the pattern, then seek(1, -1) undoes
        // the read so the next relative step starts where the table expects.
        if (position < 513) {
            char byte = 0;
            EXPECT_EQ(member.read(&byte, 1), result_ok);
            EXPECT_EQ(byte, data[static_cast<std::size_t>(position)]);
            member.seek(1, -1);
        }
    }

    // Reads end at the member's end: its padding and the next header are not part of it.
    ASSERT_EQ(member.seek(2, 0), result_ok);
    char past = 0;
    EXPECT_EQ(member.read(&past, 1), result_io_failure);
    // seek(2, 3) goes to 510; the four-byte read fails since only three bytes remain, yet those
    // three are copied into the buffer.
    ASSERT_EQ(member.seek(2, 3), result_ok);
    char last[4] = {};
    EXPECT_EQ(member.read(last, 4), result_io_failure);
    EXPECT_EQ(std::string(last, 3), data.substr(510));

    char buffer[4];
    // Counts of zero or below fail outright.
    EXPECT_EQ(member.read(buffer, 0), result_io_failure);
    EXPECT_EQ(member.read(buffer, -1), result_io_failure);
    ASSERT_EQ(member.seek(2, 0), result_ok);
    // 513 + 2559 = 3072 in the view, which is file offset 512 + 3072 = 3584, the very end of the
    // file: the seek is allowed, and the read there fails.
    ASSERT_EQ(member.seek(1, 1024 - 513 + 512 + 512 + 1024), result_ok);
    EXPECT_EQ(member.read(buffer, 1), result_io_failure);

    // A second view shares the file position with the first and with the package.
    f_resource second;
    ASSERT_EQ(member.seek(0, 0), result_ok);
    // find_member moves the shared file position to after.txt's data at file offset 2048, which
    // the first view reports as 2048 - 512 = 1536.
    ASSERT_EQ(package.find_member("after.txt", &second), result_ok);
    int position = -1;
    EXPECT_EQ(member.tell(&position), result_ok);
    EXPECT_EQ(position, 1024 + 512);
    EXPECT_EQ(second.tell(&position), result_ok);
    EXPECT_EQ(position, 0);
    // Both reads still succeed because read_all seeks each view before reading.
    EXPECT_EQ(read_all(second), "after");
    EXPECT_EQ(read_all(member), data);
}

// size() measures a member by its window and a loose file by its end, and rewinds both.
TEST(resource, size_of_members_and_loose_files)
{
    scratch_folder folder;
    fs::path path = folder.write("sized.gpk", tar_member("data.bin", pattern(513, 6)) + tar_member("b", "bb"));
    f_resource_package package;
    ASSERT_EQ(package.open(path.c_str(), resource_mode_read), result_ok);
    f_resource member;
    ASSERT_EQ(package.find_member("data.bin", &member), result_ok);
    // The member is left at 100 so the check below shows that size() rewound it.
    ASSERT_EQ(member.seek(0, 100), result_ok);
    EXPECT_EQ(member.size(), 513);
    int position = -1;
    EXPECT_EQ(member.tell(&position), result_ok);
    EXPECT_EQ(position, 0);

    f_resource loose;
    // A file that is not open reports size -1.
    EXPECT_EQ(loose.size(), -1);
    ASSERT_EQ(loose.open(path.c_str(), resource_mode_read), result_ok);
    EXPECT_EQ(loose.size(), static_cast<int>(fs::file_size(path)));
    EXPECT_EQ(loose.tell(&position), result_ok);
    EXPECT_EQ(position, 0);
}

TEST(resource, state_results)
{
    scratch_folder folder;
    fs::path loose = folder.write("loose.txt", "abc");
    fs::path archive = folder.write("data.gpk", tar_member("x", "x") + std::string(1024, '\0'));

    // A closed file.
    f_resource file;
    char byte;
    int position;
    EXPECT_EQ(file.read(&byte, 1), result_wrong_state);
    EXPECT_EQ(file.seek(0, 0), result_wrong_state);
    EXPECT_EQ(file.tell(&position), result_wrong_state);
    // close on a closed file still returns 0.
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.find_member("x", &file), result_wrong_state);

    // An ordinary file is not a provider, and no view opens onto a closed package.
    f_resource_package closed_package;
    f_resource view;
    EXPECT_EQ(view.open_window(&closed_package, 10), result_wrong_state);
    EXPECT_EQ(closed_package.find_member("x", &view), result_wrong_state);
    EXPECT_FALSE(view.is_open());

    // Opening an open file fails and leaves it as it was.
    ASSERT_EQ(file.open(loose.c_str(), resource_mode_read), result_ok);
    ASSERT_EQ(file.seek(0, 1), result_ok);
    // The failed second open keeps the loose file: still at position 1, the next byte is b of abc.
    EXPECT_EQ(file.open(archive.c_str(), resource_mode_read), result_wrong_state);
    EXPECT_EQ(file.tell(&position), result_ok);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(file.read(&byte, 1), result_ok);
    EXPECT_EQ(byte, 'b');
    EXPECT_EQ(file.find_member("x", &view), result_wrong_state);
    f_resource_package package;
    ASSERT_EQ(package.open(archive.c_str(), resource_mode_read), result_ok);
    // A package does not fill a view that is already open.
    EXPECT_EQ(package.find_member("x", &file), result_wrong_state);

    // A loose file counts from its own end with origin 2, and reading past the end fails.
    EXPECT_EQ(file.seek(2, -1), result_ok);
    EXPECT_EQ(file.tell(&position), result_ok);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(file.read(&byte, 2), result_io_failure);

    // close may be called again, and a closed file opens again.
    EXPECT_EQ(file.close(), 0);
    EXPECT_EQ(file.close(), 0);
    ASSERT_EQ(file.open(loose.c_str(), resource_mode_read), result_ok);
    EXPECT_EQ(read_all(file), "abc");
}

TEST(resource, add_package_registers_packages_found_by_open)
{
    scratch_folder folder;
    const std::string inner = tar_member("deep.txt", "deep") + std::string(1024, '\0');
    // inner.gpk is stored as a member of outer.gpk and exists nowhere on disk.
    folder.write("outer.gpk", tar_member("inner.gpk", inner) + tar_member("top.txt", "top") + std::string(1024, '\0'));
    directory_change change(folder.path());
    f_list<f_resource_package>& providers = resource_providers();
    const int before = providers.count();

    // A package that cannot be found is not added.
    EXPECT_EQ(add_package("missing.gpk"), result_not_found);
    EXPECT_EQ(providers.count(), before);

    // A package may itself be a member of a package registered before it.
    ASSERT_EQ(add_package("outer.gpk"), result_ok);
    // inner.gpk opens only through the already registered outer.gpk.
    ASSERT_EQ(add_package("inner.gpk"), result_ok);
    EXPECT_EQ(providers.count(), before + 2);
    // deep.txt comes from the inner package and top.txt from the outer, both through plain open
    // calls.
    for (auto [name, contents] : {std::pair{"deep.txt", "deep"}, std::pair{"top.txt", "top"}}) {
        f_resource file;
        ASSERT_EQ(file.open(name, resource_mode_read), result_ok) << name;
        EXPECT_EQ(read_all(file), contents);
    }

    // remove_packages empties the provider list, including any providers counted in before, and
    // afterwards top.txt, which exists only inside outer.gpk, is not found.
    remove_packages();
    EXPECT_EQ(providers.count(), 0);
    f_resource file;
    EXPECT_EQ(file.open("top.txt", resource_mode_read), result_not_found);
}
