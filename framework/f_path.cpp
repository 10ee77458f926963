/*
 * Splits paths at backslash, slash and colon by scanning their characters, working on the string
 * alone.
 */
#include "f_path.h"

namespace {

bool is_slash(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

bool strip_file_name(char* path)
{
    char* p = path;
    // A leading separator, or a network path's leading pair, is not a place to cut.
    if (is_slash(*p)) {
        ++p;
        if (is_slash(*p))
            ++p;
    }
    char* cut = p;
    while (*p != 0) {
        if (is_slash(*p)) {
            cut = p;
        } else if (*p == ':') {
            // After a drive colon followed by a separator, the cut goes past the separator, so
            // "C:\game.dat" becomes "C:\" and keeps its root.
            if (is_slash(p[1])) {
                ++p;
            }
            cut = p + 1;
        }
        ++p;
    }
    // False only when nothing follows the cut, as for "" or "C:". A bare name such as "game.dat"
    // is cut down to "" and gives true.
    if (*cut == 0)
        return false;
    *cut = 0;
    return true;
}

char* file_name_part(char* path)
{
    if (path == nullptr)
        return nullptr;
    char* result = path;
    for (char* p = path; *p != 0; ++p) {
        // A separator counts only when a non-separator follows it, so "a\b\" gives "b\" rather
        // than an empty string.
        if ((is_slash(*p) || *p == ':') && p[1] != 0 && !is_slash(p[1]))
            result = p + 1;
    }
    return result;
}

const char* file_name_part(const char* path)
{
    return file_name_part(const_cast<char*>(path));
}
