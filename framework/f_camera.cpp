/*
 * Gives the camera class its out-of-line destructor; the class itself holds only plain data.
 */
#include "f_camera.h"

f_camera::~f_camera() = default;
