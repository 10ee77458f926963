#include <cstdio>
#include <cstring>

#include "f_resource_package.h"
#include "lab.h"

namespace {

long long octal(const unsigned char* field, int length)
{
    long long value = 0;
    int i = 0;
    while (i < length && field[i] == ' ')
        ++i;
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i)
        value = value * 8 + (field[i] - '0');
    return value;
}

} // namespace

// Lists a package's entries, or finds one member the way the game does.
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
        int offset = 0, size = 0;
        package.tell(&offset);
        member.seek(2, 0);
        member.tell(&size);
        std::printf("offset: %d\nsize: %d\n", offset, size);
        return 0;
    }
    std::printf("# type size name\n");
    unsigned char header[512];
    int entries = 0;
    for (;;) {
        result = package.read(header, sizeof header);
        if (result != 0) {
            std::printf("end: no end block (result %d)\n", result);
            break;
        }
        bool zero = true;
        for (unsigned char b : header)
            zero = zero && b == 0;
        if (zero) {
            std::printf("end: end block\n");
            break;
        }
        char stored[101];
        std::memcpy(stored, header, 100);
        stored[100] = 0;
        long long size = octal(header + 124, 12);
        char type = header[156] == 0 ? '0' : static_cast<char>(header[156]);
        std::printf("%c %lld %s\n", type, size, stored);
        ++entries;
        long long skip = (size + 511) & ~511LL;
        if (skip >= 0x80000000LL) {
            std::printf("end: damaged size\n");
            break;
        }
        if (skip != 0)
            package.seek(1, static_cast<int>(skip));
    }
    std::printf("entries: %d\n", entries);
    return 0;
}
