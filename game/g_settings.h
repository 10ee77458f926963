#pragma once

#include <cstddef>

#include "g_settings_store.h"

// The settings with the player-name operations and the values as the game takes them over.
class g_settings : public g_settings_store {
public:
    ~g_settings() override;

    // Copies at most size - 1 characters of the stored name and terminates the buffer.
    void get_player_name(char* buffer, std::size_t size) const;
    // Stores at most 1023 characters of text.
    void set_player_name(const char* text);

    // Positive means female (1), anything else male (0).
    int character_choice() const;
    // Not positive means normal (0), otherwise the smaller of the value and 2 (light, heavy).
    int ball_choice() const;
    bool sound_choice() const { return sound_enable != 0; }
};
