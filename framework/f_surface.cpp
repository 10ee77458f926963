#include "f_surface.h"

f_surface::~f_surface() = default;
