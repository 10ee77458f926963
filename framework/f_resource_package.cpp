#include "f_resource_package.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Octal digits after optional leading white space, up to the first other character.
std::uint64_t read_octal(const unsigned char* field, int length)
{
    int i = 0;
    while (i < length && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    std::uint64_t value = 0;
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i) {
        value = value * 8 + (field[i] - '0');
        if (value > 0xFFFFFFFFull)
            return value;
    }
    return value;
}

// A header's name field holds 100 bytes and a stored name ends with a zero byte inside it,
// so a name has at most 99 characters.
constexpr int longest_name = 99;

// Compares without regard to case. A wanted name longer than any stored one never matches,
// nor does a field that is not terminated within its 100 bytes.
bool same_name(const char* stored, const char* wanted)
{
    for (int i = 0; i <= longest_name; ++i) {
        unsigned char a = static_cast<unsigned char>(stored[i]);
        unsigned char b = static_cast<unsigned char>(wanted[i]);
        if (a >= 'A' && a <= 'Z')
            a = static_cast<unsigned char>(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b + 32);
        if (a != b)
            return false;
        if (a == 0)
            return true;
    }
    return false;
}

} // namespace

f_resource_package::~f_resource_package() = default;

int f_resource_package::list_members(bool (*visit)(const f_package_entry& entry, void* data), void* data)
{
    int result = seek(0, 0);
    if (result != result_ok)
        return result;
    unsigned char header[512];
    for (;;) {
        result = read(header, sizeof header);
        if (result != result_ok)
            return result;
        bool all_zero = true;
        for (unsigned char b : header) {
            if (b != 0) {
                all_zero = false;
                break;
            }
        }
        if (all_zero)
            return result_ok;
        std::uint64_t size = read_octal(header + 124, 12);
        // Sizes and positions are signed 32-bit: a larger size is a damaged header.
        if (size >= 0x80000000ull)
            return result_io_failure;
        f_package_entry entry;
        std::memcpy(entry.name, header, sizeof entry.name - 1);
        entry.name[sizeof entry.name - 1] = 0;
        entry.type = header[156] == 0 ? '0' : static_cast<char>(header[156]);
        entry.size = static_cast<int>(size);
        if (!visit(entry, data))
            return result_ok;
        std::uint64_t skip = (size + 511) & ~std::uint64_t(511);
        if (skip >= 0x80000000ull)
            return result_io_failure;
        if (skip != 0)
            seek(1, static_cast<int>(skip));
    }
}

int f_resource_package::find_member(const char* name, f_resource_platform* target)
{
    struct search {
        const char* name;
        int size;
    } wanted = {name, -1};
    int result = list_members(
        [](const f_package_entry& entry, void* data) {
            auto* s = static_cast<search*>(data);
            if (entry.type != '0' || !same_name(entry.name, s->name))
                return true;
            s->size = entry.size;
            return false;
        },
        &wanted);
    if (result != result_ok)
        return result;
    if (wanted.size < 0)
        return result_not_found;
    return target->open_window(this, wanted.size);
}

f_list<f_resource_package>& resource_providers()
{
    static f_list<f_resource_package> providers;
    // Packages still registered when the program ends are closed before the list goes.
    static const bool closed_at_exit = std::atexit(remove_packages) == 0;
    (void)closed_at_exit;
    return providers;
}

int add_package(const char* name)
{
    auto* package = new f_resource_package;
    int result = package->open(name, resource_mode_read);
    if (result != result_ok) {
        delete package;
        return result;
    }
    resource_providers().push_back(package);
    return result_ok;
}

void remove_packages()
{
    f_list<f_resource_package>& providers = resource_providers();
    while (f_resource_package* package = providers.first_element()) {
        providers.remove(package);
        delete package;
    }
}
