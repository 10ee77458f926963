#include "g_settings_store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "f_file_platform.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* file_name = "settings.ini";
// A settings file is a few lines; anything beyond this is not read.
constexpr std::size_t largest_file = 1 << 20;

// The first root follows the XDG base directories, the second is a folder in the home.
void settings_roots(std::string& first, std::string& second)
{
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Relative values of XDG_CONFIG_HOME are invalid and ignored.
    if (config != nullptr && config[0] == '/')
        first = std::string(config) + "/Varnock/Brindlemoor";
    else if (home != nullptr && home[0] != 0)
        first = std::string(home) + "/.config/Varnock/Brindlemoor";
    if (home != nullptr && home[0] != 0)
        second = std::string(home) + "/.Varnock/Brindlemoor";
}

// A root is usable when its folder exists (or can be made) and a file can be written in it.
bool usable_root(const std::string& root)
{
    if (root.empty())
        return false;
    std::error_code error;
    fs::create_directories(root, error);
    if (!fs::is_directory(root, error))
        return false;
    return folder_writable(root.c_str());
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    std::size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Value names are compared without regard to case, as the registry does.
bool same_key(const std::string& key, const char* wanted)
{
    std::size_t n = std::strlen(wanted);
    if (key.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char a = key[i], b = wanted[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a + 32);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

// Length of text up to its first zero byte, at most size.
std::size_t bounded_length(const char* text, std::size_t size)
{
    const void* zero = std::memchr(text, 0, size);
    return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : size;
}

// A 32-bit number as the registry stores it: signed values and unsigned ones up to
// 0xFFFFFFFF (which wrap, as a DWORD read into a signed field does). Anything else is
// a value of the wrong type and not read.
bool read_number(const std::string& text, int* value)
{
    std::string digits = trimmed(text);
    if (digits.empty() || digits.size() > 12)
        return false;
    std::size_t i = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    if (i == digits.size())
        return false;
    for (std::size_t k = i; k < digits.size(); ++k) {
        if (digits[k] < '0' || digits[k] > '9')
            return false;
    }
    long long n = std::strtoll(digits.c_str(), nullptr, 10);
    if (n < INT32_MIN || n > static_cast<long long>(UINT32_MAX))
        return false;
    *value = static_cast<int>(static_cast<std::uint32_t>(n));
    return true;
}

} // namespace

g_settings_store::g_settings_store()
{
    player_name[0] = 0;
    std::snprintf(score_server, sizeof score_server, "%s", default_score_server);
    std::string first, second;
    settings_roots(first, second);
    if (usable_root(first))
        root_ = first;
    else if (usable_root(second))
        root_ = second;
}

g_settings_store::~g_settings_store() = default;

void g_settings_store::load_settings()
{
    player_name[0] = 0;
    if (root_.empty())
        return;
    std::ifstream in(fs::path(root_) / file_name, std::ios::binary);
    if (!in.is_open())
        return;
    std::string text(largest_file, '\0');
    in.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));

    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = trimmed(line.substr(0, equals));
        std::string value = line.substr(equals + 1);
        if (same_key(key, "PlayerName")) {
            // A name is taken whole or not at all, as a registry string that must fit.
            std::size_t n = bounded_length(value.c_str(), value.size());
            if (n < sizeof player_name) {
                std::memcpy(player_name, value.c_str(), n);
                player_name[n] = 0;
            }
        } else if (same_key(key, "Character")) {
            read_number(value, &character);
        } else if (same_key(key, "Ball")) {
            read_number(value, &ball);
        } else if (same_key(key, "SoundEnable")) {
            read_number(value, &sound_enable);
        } else if (same_key(key, "ScoreServer")) {
            // A host that fits and holds no spaces or control characters; else the default stays.
            std::string host = trimmed(value);
            bool plain = !host.empty() && host.size() < sizeof score_server;
            for (unsigned char c : host)
                plain = plain && c > ' ' && c < 0x7F;
            if (plain)
                std::snprintf(score_server, sizeof score_server, "%s", host.c_str());
        }
    }
}

bool g_settings_store::save_settings()
{
    if (root_.empty())
        return false;
    // A line break would end the name's line early: the name is kept up to it.
    std::size_t n = std::strcspn(player_name, "\r\n");
    std::string text = "PlayerName=" + std::string(player_name, n) + "\nCharacter=" + std::to_string(character) +
                       "\nBall=" + std::to_string(ball) + "\nSoundEnable=" + std::to_string(sound_enable) +
                       "\nScoreServer=" + score_server + "\n";
    // The old file stays whole until the new one, on the disk, replaces it in one step.
    return replace_file(root_.c_str(), file_name, text.data(), text.size());
}
