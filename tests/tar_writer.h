#pragma once

// Writes TAR entries for package tests: a header block and the member's data padded to 512.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

// A TAR header block for a member; the checksum is left empty since it is never read.
inline std::string tar_header(const std::string& name, std::size_t size, char type = '0')
{
    std::string h(512, '\0');
    std::memcpy(&h[0], name.data(), std::min<std::size_t>(name.size(), 100));
    char field[13];
    std::snprintf(field, sizeof field, "%011zo", size);
    std::memcpy(&h[124], field, 11);
    h[156] = type;
    return h;
}

inline std::string tar_member(const std::string& name, const std::string& data, char type = '0')
{
    std::string m = tar_header(name, data.size(), type) + data;
    m.append((512 - data.size() % 512) % 512, '\0');
    return m;
}
