#include "lettering.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

lettering::lettering(const std::string& font_path)
{
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return;
    }
    if (FT_New_Face(library_, font_path.c_str(), 0, &ft_face_) != 0) {
        ft_face_ = nullptr;
        return;
    }
    face_ = cairo_ft_font_face_create_for_ft_face(ft_face_, 0);
    if (cairo_font_face_status(face_) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face_);
        face_ = nullptr;
    }
}

lettering::~lettering()
{
    // Cairo may still cache the face; it lets go of the FreeType face only when its
    // last reference goes, so the face must outlive the Cairo face.
    if (face_)
        cairo_font_face_destroy(face_);
    cairo_debug_reset_static_data();
    if (ft_face_)
        FT_Done_Face(ft_face_);
    if (library_)
        FT_Done_FreeType(library_);
}

void lettering::use(cairo_t* cr, double pixels) const
{
    cairo_set_font_face(cr, face_);
    cairo_set_font_size(cr, pixels);
}

int lettering::line_height(int pixels) const
{
    if (!ft_face_ || FT_Set_Pixel_Sizes(ft_face_, 0, pixels) != 0)
        return 0;
    return static_cast<int>(ft_face_->size->metrics.height >> 6);
}
