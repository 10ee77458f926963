/*
 * Opens a package for reading and either reports one member's size and the position the package
 * reports after finding it, or lists every entry with a running count; any nonzero result gives
 * exit code 1.
 */
#include <cstdio>

#include "f_resource_package.h"
#include "lab.h"

// Lists a package's entries, or finds one member, through the game's own package code.
int lab_package(const std::string& file, const std::string& name)
{
    f_resource_package package;
    int result = package.open(file.c_str(), resource_mode_read);
    if (result != 0) {
        std::printf("package: %s\nresult: %d\n", file.c_str(), result);
        return 1;
    }
    if (!name.empty()) {
        f_resource member;
        result = package.find_member(name.c_str(), &member);
        std::printf("member: %s\nresult: %d\n", name.c_str(), result);
        if (result != 0)
            return 1;
        int offset = 0;
        package.tell(&offset);
        std::printf("offset: %d\nsize: %d\n", offset, member.size());
        return 0;
    }
    std::printf("# type size name\n");
    int entries = 0;
    result = package.list_members(
        [](const f_package_entry& entry, void* data) {
            std::printf("%c %d %s\n", entry.type, entry.size, entry.name);
            ++*static_cast<int*>(data);
            // The callback counts through the data pointer and returns true for every entry.
            return true;
        },
        &entries);
    // A zero result is reported as having reached the package's end block.
    if (result == 0)
        std::printf("end: end block\n");
    else
        std::printf("end: result %d\n", result);
    std::printf("entries: %d\n", entries);
    return result == 0 ? 0 : 1;
}
