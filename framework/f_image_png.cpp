/*
 * Decodes PNG resources with libpng into f_image's pixel record. load and load_info both run read,
 * which opens the file, arms a setjmp point, then runs read_header and, for a full load,
 * check_format and decode. Any libpng error or failed allocation jumps back to that point, where
 * end frees whatever exists and pending_result_ is returned. Non-interlaced files are converted
 * row by row through begin_pixels, store_row and commit_pixels; interlaced ones go through a
 * temporary surface and finish_load. pending_result_ must hold the right code before each step
 * that can jump.
 */
#include "f_image_png.h"

#include <png.h>

#include <climits>
#include <new>

#include "f_message.h"
#include "f_surface.h"

namespace {

// Ancillary chunks the game never uses: skipped unread, so that no compressed text or
// colour profile is ever inflated.
const png_byte ignored_chunks[] =
    "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";
// libpng reads each name as five bytes, four letters and a terminator, so this count must match
// the number of names in the string.
constexpr int ignored_chunk_count = 18;

} // namespace

f_image_png::~f_image_png() = default;

// Returning without reading on a zero length is harmless. Lengths beyond INT_MAX cannot go through
// the int-sized read, so they fail like a short read: png_error reaches error_callback, which
// jumps back into read.
void f_image_png::read_callback(png_structp png, png_bytep data, std::size_t length)
{
    auto* self = static_cast<f_image_png*>(png_get_io_ptr(png));
    if (length == 0)
        return;
    if (length > INT_MAX || self->file_->read(data, static_cast<int>(length)) != result_ok)
        png_error(png, "Read Error");
}

// Never returns to libpng. The jump reports whatever pending_result_ holds, which is
// result_damaged from open_file unless a later step has set another code.
void f_image_png::error_callback(png_structp png, png_const_charp)
{
    auto* self = static_cast<f_image_png*>(png_get_error_ptr(png));
    std::longjmp(self->jump_, 1);
}

void f_image_png::warning_callback(png_structp, png_const_charp)
{
}

// A failed open returns before setjmp is armed and before file_ is set, so end is not run for it.
int f_image_png::open_file(const char* name)
{
    F_ASSERT(file_ == nullptr);
    int result = resource_.open(name, resource_mode_read);
    F_ASSERT(result != result_wrong_state && result != result_unsupported);
    if (result != result_ok)
        return result;
    // From here on, any libpng error counts as a damaged file.
    pending_result_ = result_damaged;
    file_ = &resource_;
    return result_ok;
}

void f_image_png::read_header()
{
    // If this allocation fails, end sees png_ still null and skips png_destroy_read_struct.
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png_ != nullptr)
        info_ = png_create_info_struct(png_);
    if (png_ == nullptr || info_ == nullptr) {
        pending_result_ = result_out_of_memory;
        std::longjmp(jump_, 1);
    }
    // Must come before png_read_info so that header errors already reach error_callback and the
    // jump.
    png_set_error_fn(png_, this, error_callback, warning_callback);
    png_set_read_fn(png_, this, read_callback);
    // Bounds against damaged or hostile files: no side beyond what a surface can hold,
    // few and small ancillary chunks.
    png_set_user_limits(png_, max_side, max_side);
    png_set_chunk_cache_max(png_, 128);
    png_set_chunk_malloc_max(png_, 1 << 20);
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, ignored_chunks, ignored_chunk_count);

    png_read_info(png_, info_);
    width_ = static_cast<int>(png_get_image_width(png_, info_));
    height_ = static_cast<int>(png_get_image_height(png_, info_));
    row_bytes_ = png_get_rowbytes(png_, info_);
    bit_depth_ = png_get_bit_depth(png_, info_);
    channels_ = png_get_channels(png_, info_);
    // For the 8-bit RGB and RGBA files that load accepts, this is 24 or 32, which later decides in
    // begin_pixels whether an alpha map is built.
    bits_per_pixel_ = bit_depth_ * channels_;
}

void f_image_png::check_format()
{
    // Unsupported files stop in fatal_error instead of returning a code.
    if (bit_depth_ != 8 || (channels_ != 3 && channels_ != 4))
        fatal_error(display_, 7, bits_per_pixel_);
    // The temporary and the final surface together take up to eight bytes per pixel.
    if (static_cast<long long>(width_) * height_ > max_pixels) {
        pending_result_ = result_out_of_memory;
        std::longjmp(jump_, 1);
    }
}

void f_image_png::decode()
{
    // Asks libpng for blue, green, red order on colour files, which is the byte order store_row
    // and the temporary surface formats expect.
    png_set_strip_16(png_);
    png_set_packing(png_);
    png_set_packswap(png_);
    png_set_swap(png_);
    if (png_get_color_type(png_, info_) & PNG_COLOR_MASK_COLOR)
        png_set_bgr(png_);
    if (png_get_valid(png_, info_, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png_);
    png_set_interlace_handling(png_);
    // The rows are sized after the transformations: an RGB file with a tRNS chunk
    // decodes to four bytes per pixel.
    png_read_update_info(png_, info_);
    row_bytes_ = png_get_rowbytes(png_, info_);
    int decoded_channels = png_get_channels(png_, info_);
    F_ASSERT(decoded_channels == 3 || decoded_channels == 4);

    // png_read_row is called exactly height_ times, once per row, which a non-interlaced file
    // needs.
    if (png_get_interlace_type(png_, info_) == PNG_INTERLACE_NONE) {
        // Row by row straight into the image: no picture-sized temporary.
        pending_result_ = begin_pixels();
        if (pending_result_ != result_ok)
            std::longjmp(jump_, 1);
        // After begin_pixels succeeds, a later libpng error must again report a damaged file. The
        // half-filled record is freed by end through discard_pixels.
        pending_result_ = result_damaged;
        row_ = new (std::nothrow) png_byte[row_bytes_];
        if (row_ == nullptr) {
            pending_result_ = result_out_of_memory;
            std::longjmp(jump_, 1);
        }
        for (int y = 0; y < height_; ++y) {
            png_read_row(png_, row_, nullptr);
            store_row(y, row_, decoded_channels);
        }
        png_read_end(png_, nullptr);
        commit_pixels();
        return;
    }

    // Interlaced passes refine the whole picture: it is decoded into the temporary surface
    // in libpng's layout, then converted.
    temporary_ = new f_surface(display_, width_, height_, decoded_channels == 3 ? format_bgr24 : format_bgrx32);
    rows_ = new (std::nothrow) png_bytep[static_cast<std::size_t>(height_)];
    if (rows_ == nullptr) {
        pending_result_ = result_out_of_memory;
        std::longjmp(jump_, 1);
    }
    int pitch;
    std::uint8_t* pixels = temporary_->lock(&pitch);
    F_ASSERT(row_bytes_ <= static_cast<std::size_t>(pitch));
    // Each row pointer points into the locked surface, so libpng writes straight into it; rows
    // follow the surface pitch, not row_bytes_.
    for (int y = 0; y < height_; ++y)
        rows_[y] = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    png_read_image(png_, rows_);
    temporary_->unlock();
    delete[] rows_;
    rows_ = nullptr;
    png_read_end(png_, nullptr);
    // finish_load deletes neither temporary_ nor this object's other buffers; end does that after
    // every outcome.
    pending_result_ = finish_load();
    if (pending_result_ != result_ok)
        std::longjmp(jump_, 1);
}

// Runs on success and after every jump, so each pointer is null-checked by the deletes or reset
// afterwards. After a commit loading_ is null, so discard_pixels frees nothing then. file_ is set
// here in every case, because open_file succeeded before setjmp was armed.
void f_image_png::end()
{
    delete[] row_;
    row_ = nullptr;
    delete[] rows_;
    rows_ = nullptr;
    discard_pixels();
    delete temporary_;
    temporary_ = nullptr;
    if (png_ != nullptr)
        png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr);
    png_ = nullptr;
    info_ = nullptr;
    file_->close();
    file_ = nullptr;
}

int f_image_png::read(const char* name, bool with_pixels)
{
    int result = open_file(name);
    if (result != result_ok)
        return result;
    // libpng's errors come back here through error_callback.
    if (setjmp(jump_) != 0) {
        end();
        return pending_result_;
    }
    read_header();
    if (with_pixels) {
        check_format();
        decode();
    }
    end();
    return result_ok;
}

int f_image_png::load_info(const char* name)
{
    // Fills width_, height_ and bits_per_pixel_ only; the shared pixels stay as they were.
    return read(name, false);
}

int f_image_png::load(const char* name)
{
    return read(name, true);
}
