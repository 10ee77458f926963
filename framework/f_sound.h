#pragma once

#include "f_sound_platform.h"

// The game's sound system: music modules and effects from the resource files.
class f_sound : public f_sound_platform {
public:
    explicit f_sound(f_display_platform* display);
    ~f_sound() override;
};
