#pragma once

#include "f_object.h"

// The one game object: its constructor builds every long-lived object in a fixed order,
// its destructor tears them down in the reverse order.
class g_game : public f_object {
public:
    g_game();
    ~g_game() override;
};
