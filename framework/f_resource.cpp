/*
 * Gives the destructor one out-of-line definition.
 */
#include "f_resource.h"

f_resource::~f_resource() = default;
