#pragma once

#include <string>

#include "f_object.h"

// Where scores go until the settings name another server.
constexpr const char* default_score_server = "localhost:8080";

// The player's choices kept between runs in "settings.ini" (key=value lines). Of two
// roots, the first whose folder can be created and written holds the file.
class g_settings_store : public f_object {
public:
    // Sets the defaults and chooses the root.
    g_settings_store();
    ~g_settings_store() override;

    // Reads the file; whatever is missing or cannot be read keeps its default.
    void load_settings();
    // Writes a new file and renames it over the old one; false if nothing was saved.
    bool save_settings();

    // The folder that holds the file; empty when neither root could be used.
    const std::string& root() const { return root_; }

    char player_name[1024];
    int character = 0;
    int ball = 0;
    int sound_enable = 1;
    // The score server that finished courses are published to: a host name, optionally
    // followed by ":port".
    char score_server[256];

private:
    std::string root_;
};
