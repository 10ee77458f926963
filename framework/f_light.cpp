/*
 * Defines f_light's destructor out of line; nothing else is here.
 */
#include "f_light.h"

f_light::~f_light() = default;
