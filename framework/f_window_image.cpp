/*
 * Holds its own f_image copy and lends that copy's surface to the window; drop_image hands the
 * surface back before deleting the copy, both when a new image arrives and on destruction.
 */
#include "f_window_image.h"

#include "f_image.h"

f_window_image::f_window_image(f_window* parent, int x, int y, int width, int height, int mode, int transparency)
    : f_window(parent, x, y, width, height, mode, transparency)
{
}

f_window_image::~f_window_image()
{
    drop_image();
}

void f_window_image::set_image(f_image* image)
{
    // The image already shown is not copied again and nothing repaints; null always drops the
    // image and repaints.
    if (image != nullptr && image == image_)
        return;
    drop_image();
    if (image != nullptr) {
        image_ = new f_image(*image);
        set_surface(image_->surface());
    }
    repaint();
}

void f_window_image::drop_image()
{
    if (image_ == nullptr)
        return;
    // The surface belongs to the image's shared pixels: only the reference goes.
    release_surface();
    delete image_;
    image_ = nullptr;
}
