/*
 * Defines f_glcontext's destructor out of line; nothing else is here.
 */
#include "f_glcontext.h"

f_glcontext::~f_glcontext() = default;
