/*
 * Gives the web request class its defaulted destructor, defined out of line.
 */
#include "f_webrequest.h"

f_webrequest::~f_webrequest() = default;
