#pragma once

#include "f_display_platform.h"

// The display the game creates.
class f_display : public f_display_platform {
public:
    using f_display_platform::f_display_platform;
    ~f_display() override;
};
