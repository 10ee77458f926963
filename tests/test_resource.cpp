#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "f_resource_package.h"

namespace {

// A TAR header block for a member; the checksum is left empty since it is never read.
std::string tar_header(const std::string& name, std::size_t size, char type = '0')
{
    std::string h(512, '\0');
    std::memcpy(&h[0], name.data(), std::min<std::size_t>(name.size(), 100));
    char field[13];
    std::snprintf(field, sizeof field, "%011zo", size);
    std::memcpy(&h[124], field, 11);
    h[156] = type;
    return h;
}

std::string tar_member(const std::string& name, const std::string& data, char type = '0')
{
    std::string m = tar_header(name, data.size(), type) + data;
    m.append((512 - data.size() % 512) % 512, '\0');
    return m;
}

std::filesystem::path write_file(const std::string& name, const std::string& bytes)
{
    auto path = std::filesystem::temp_directory_path() / ("brindlemoor_test_" + name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string read_all(f_resource& file)
{
    EXPECT_EQ(file.seek(2, 0), result_ok);
    int size = -1;
    EXPECT_EQ(file.tell(&size), result_ok);
    EXPECT_EQ(file.seek(0, 0), result_ok);
    std::string data(static_cast<std::size_t>(size), '\0');
    if (size > 0) {
        EXPECT_EQ(file.read(&data[0], size), result_ok);
    }
    return data;
}

} // namespace

TEST(resource, package_members_are_found_by_name_without_regard_to_case)
{
    std::string archive = tar_member("dir", "", '5') + tar_member("buttonbg.png", "buttons") +
                          tar_member("big.bin", std::string(513, 'x')) + tar_member("after.txt", "after") +
                          std::string(1024, '\0');
    auto path = write_file("case.gpk", archive);
    f_resource_package package;
    ASSERT_EQ(package.open(path.c_str(), resource_mode_read), result_ok);

    f_resource member;
    ASSERT_EQ(package.find_member("ButtonBG.PNG", &member), result_ok);
    EXPECT_EQ(read_all(member), "buttons");
    member.close();
    ASSERT_EQ(package.find_member("after.txt", &member), result_ok);
    EXPECT_EQ(read_all(member), "after");
    member.close();
    EXPECT_EQ(package.find_member("dir", &member), result_not_found);
    EXPECT_EQ(package.find_member("missing", &member), result_not_found);
}

TEST(resource, oversized_header_ends_the_search)
{
    std::string h = tar_header("huge", 0);
    std::memcpy(&h[124], "20000000000", 11); // 2^31
    auto path = write_file("huge.gpk", h + tar_member("x", "x"));
    f_resource_package package;
    ASSERT_EQ(package.open(path.c_str(), resource_mode_read), result_ok);
    f_resource member;
    EXPECT_EQ(package.find_member("x", &member), result_io_failure);
}

TEST(resource, file_results)
{
    f_resource file;
    char byte;
    EXPECT_EQ(file.read(&byte, 1), result_wrong_state);
    EXPECT_EQ(file.open("/nonexistent/brindlemoor", resource_mode_read), result_not_found);
    EXPECT_EQ(file.open("/nonexistent/brindlemoor", 7), result_unsupported);
    auto path = write_file("loose.txt", "abc");
    ASSERT_EQ(file.open(path.c_str(), resource_mode_read), result_ok);
    EXPECT_EQ(file.open(path.c_str(), resource_mode_read), result_wrong_state);
    EXPECT_EQ(file.read(&byte, 0), result_io_failure);
    EXPECT_EQ(file.seek(3, 0), result_unsupported);
    EXPECT_EQ(read_all(file), "abc");
    EXPECT_EQ(file.read(&byte, 1), result_io_failure);
}
