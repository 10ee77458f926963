/*
 * Builds an uncompressed TAR archive in memory from named members and writes it to disk through a
 * temporary file. add checks each name and refuses duplicates, archive emits every member as a
 * 512-byte header followed by its bytes padded to a whole block, and write hands that archive to
 * write_file_atomically.
 */
#include "package_writer.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t block_size = 512;
constexpr std::size_t name_field = 100;

void put_octal(std::uint8_t* field, std::size_t width, unsigned long long value)
{
    // width - 1 digits, then the terminator, as the common TAR writers do.
    std::snprintf(reinterpret_cast<char*>(field), width, "%0*llo", static_cast<int>(width - 1), value);
}

void put_text(std::uint8_t* field, const char* text)
{
    // No terminator is copied; the zeroed header supplies one whenever the text is shorter than
    // its field.
    std::memcpy(field, text, std::strlen(text));
}

void append_header(byte_buffer& out, const data_member& member)
{
    std::uint8_t h[block_size] = {};
    put_text(h, member.name.c_str());
    put_octal(h + 100, 8, 0644);                 // mode
    put_octal(h + 108, 8, 0);                    // owner
    put_octal(h + 116, 8, 0);                    // group
    put_octal(h + 124, 12, member.bytes.size()); // size
    put_octal(h + 136, 12, 0);                   // modification time: fixed
    h[156] = '0';                                // regular member
    put_text(h + 257, "ustar");
    put_text(h + 263, "00");
    put_text(h + 265, "brindlemoor");
    put_text(h + 297, "brindlemoor");

    // The checksum is summed with its own field read as spaces.
    std::memset(h + 148, ' ', 8);
    unsigned sum = 0;
    for (std::uint8_t b : h)
        sum += b;
    // Six octal digits, a NUL and a space; the largest possible sum, 512 * 255 = 130560, is 377000
    // in octal and still fits.
    std::snprintf(reinterpret_cast<char*>(h + 148), 7, "%06o", sum);
    h[154] = 0;
    h[155] = ' ';
    out.insert(out.end(), h, h + block_size);
}

} // namespace

bool package_writer::add(const std::string& name, byte_buffer bytes)
{
    // A name of 100 characters or more is refused so that the 100-byte name field always keeps a
    // terminating zero.
    if (name.empty() || name.size() >= name_field || name.find_first_of("/\\:") != std::string::npos)
        return false;
    for (const data_member& m : members_) {
        if (m.name == name)
            return false;
    }
    members_.push_back({name, std::move(bytes)});
    return true;
}

byte_buffer package_writer::archive() const
{
    byte_buffer out;
    for (const data_member& m : members_) {
        append_header(out, m);
        out.insert(out.end(), m.bytes.begin(), m.bytes.end());
        // Pads the data to the next 512-byte boundary: a 700-byte member ends at 1212 bytes and is
        // padded to 1536; an empty member gets no padding.
        out.resize((out.size() + block_size - 1) / block_size * block_size, 0);
    }
    // Two zero blocks end the archive.
    out.resize(out.size() + 2 * block_size, 0);
    return out;
}

bool package_writer::write(const std::string& path) const
{
    return write_file_atomically(path, archive());
}

bool write_file_atomically(const std::string& path, const byte_buffer& bytes)
{
    std::string temporary = path + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short write, and its failure counts because buffered bytes may only
    // be flushed there.
    ok = std::fclose(f) == 0 && ok;
    if (ok)
        ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    // On any failure the temporary file is deleted and path is left untouched.
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}
