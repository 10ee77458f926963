#pragma once

#include "f_window.h"

class f_image;

// Shows a decoded image through a shared copy of it: the pixels are not copied, and the
// image's surface lives as long as the window shows it. The image is not scaled.
class f_window_image : public f_window {
public:
    f_window_image(f_window* parent, int x, int y, int width, int height, int mode, int transparency);
    ~f_window_image() override;

    // Shows a copy of image (null shows nothing) and repaints.
    void set_image(f_image* image);
    f_image* image() const { return image_; }

private:
    void drop_image();

    f_image* image_ = nullptr;
};
