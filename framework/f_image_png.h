#pragma once

#include <csetjmp>
#include <cstddef>

#include "f_image.h"
#include "f_resource.h"

struct png_struct_def;
struct png_info_def;

// A PNG picture read from a named resource. 8-bit RGB and RGBA files are supported;
// any other depth or channel count ends the game with message 7.
class f_image_png : public f_image {
public:
    using f_image::f_image;
    ~f_image_png() override;

    int load_info(const char* name) override;
    int load(const char* name) override;

    // Largest picture that is decoded; larger ones give 103 before anything is allocated.
    static constexpr int max_side = 32768;
    static constexpr long long max_pixels = 1LL << 25;

private:
    // The header alone, or the header and the pixels; the body both loads share.
    int read(const char* name, bool with_pixels);
    int open_file(const char* name);
    // Steps that may leave through the error handler's jump back into load or load_info.
    void read_header();
    void check_format();
    void decode();
    // Frees whatever the load holds (libpng structures, rows, temporary surface) and
    // closes the file.
    void end();
    static void read_callback(png_struct_def* png, unsigned char* data, std::size_t length);
    static void error_callback(png_struct_def* png, const char* message);
    static void warning_callback(png_struct_def* png, const char* message);

    f_resource resource_;
    // The file being read; set only while a load runs.
    f_resource* file_ = nullptr;
    png_struct_def* png_ = nullptr;
    png_info_def* info_ = nullptr;
    std::size_t row_bytes_ = 0;
    int bit_depth_ = 0;
    int channels_ = 0;
    std::jmp_buf jump_;
    int pending_result_ = 0;
    unsigned char** rows_ = nullptr;
    unsigned char* row_ = nullptr;
};
