#pragma once

#include <cstdint>
#include <string>
#include <vector>

using byte_buffer = std::vector<std::uint8_t>;

// One file of the data package, stored under its bare name.
struct data_member {
    std::string name;
    byte_buffer bytes;
};

// Collects the members of the package and writes them as an uncompressed TAR archive.
// Times, owners and modes are fixed, so the same members always give the same bytes.
class package_writer {
public:
    // Returns false for a name that is empty, too long for the header, has a directory part
    // or is already taken.
    bool add(const std::string& name, byte_buffer bytes);

    byte_buffer archive() const;
    // Writes the archive beside path and renames it into place, so a failed run
    // never leaves a half-written package behind.
    bool write(const std::string& path) const;

private:
    std::vector<data_member> members_;
};

// Writes bytes to path through a temporary file and a rename.
bool write_file_atomically(const std::string& path, const byte_buffer& bytes);
