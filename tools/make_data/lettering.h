#pragma once

#include <cairo.h>
#include <string>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

// The game's TrueType face for lettering drawn into pictures, and its metrics at the
// pixel sizes the game uses, so pictures can leave room for the labels drawn over them.
class lettering {
public:
    explicit lettering(const std::string& font_path);
    ~lettering();
    lettering(const lettering&) = delete;
    lettering& operator=(const lettering&) = delete;

    bool ok() const { return face_ != nullptr; }
    // Selects the face at the given pixel size as the current font of cr.
    void use(cairo_t* cr, double pixels) const;
    // The line height in whole pixels, as the game's font reader measures it.
    int line_height(int pixels) const;

private:
    FT_Library library_ = nullptr;
    FT_Face ft_face_ = nullptr;
    cairo_font_face_t* face_ = nullptr;
};
