#pragma once

#include "f_glcontext_platform.h"

// The offscreen OpenGL context the 3D sprites create.
class f_glcontext : public f_glcontext_platform {
public:
    using f_glcontext_platform::f_glcontext_platform;
    ~f_glcontext() override;
};
