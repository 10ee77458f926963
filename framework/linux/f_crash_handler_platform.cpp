#include "f_crash_handler_platform.h"

#include <cstdio>
#include <cstring>

#include "f_message.h"

f_crash_handler_platform::f_crash_handler_platform() = default;
f_crash_handler_platform::~f_crash_handler_platform() = default;

void walk_stack(const void* address, const void*, char* output, std::size_t size)
{
    std::snprintf(output, size, "00: ? at %p\r\n", address);
}

void show_report(const char* report)
{
    input_blocked = 1;
    std::fputs(report, stderr);
    std::fputs("\n", stderr);
}

void escape_link(const char* text, char* output)
{
    static const char digits[] = "0123456789abcdef";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        if (*p >= 33 && *p <= 127) {
            *output++ = static_cast<char>(*p);
        } else {
            *output++ = '%';
            *output++ = digits[*p >> 4];
            *output++ = digits[*p & 15];
        }
    }
    *output = 0;
}
