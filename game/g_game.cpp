#include "g_game.h"

#include "f_resource_package.h"

g_game::g_game()
{
    // Without the package every resource is looked for as a loose file.
    add_package("data.gpk");
}

g_game::~g_game() = default;
