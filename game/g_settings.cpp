/*
 * Maps the stored settings onto what the game uses. The player name is copied out and in with a
 * bound on each side, and the character and ball numbers are folded into the ranges of the set-up
 * buttons.
 */
#include "g_settings.h"

#include <cstring>

g_settings::~g_settings() = default;

namespace {

std::size_t bounded_length(const char* text, std::size_t size)
{
    // Reads at most size bytes, so an array with no zero byte gives size.
    const void* zero = std::memchr(text, 0, size);
    return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : size;
}

} // namespace

void g_settings::get_player_name(char* buffer, std::size_t size) const
{
    if (size == 0)
        return;
    std::size_t n = bounded_length(player_name, sizeof player_name);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(buffer, player_name, n);
    buffer[n] = 0;
}

void g_settings::set_player_name(const char* text)
{
    std::size_t n = bounded_length(text, sizeof player_name - 1);
    std::memcpy(player_name, text, n);
    player_name[n] = 0;
}

int g_settings::character_choice() const
{
    return character > 0 ? 1 : 0;
}

int g_settings::ball_choice() const
{
    if (ball <= 0)
        return 0;
    return ball < 2 ? ball : 2;
}
