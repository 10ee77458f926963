/*
 * Read-only resource files, either opened from disk or served by a package. open first lets each
 * registered package provider try to claim the name through find_member, and only then falls back
 * to a loose file. A package member is a window: a duplicated descriptor with a base offset and a
 * size, so seek, tell, size and read are relative to the member and stop at its end. mode_ and
 * handle_ together tell whether the object is open, and close returns both to their closed values.
 */
#include "f_resource_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "f_message.h"
#include "f_path.h"
#include "f_process_platform.h"
#include "f_resource_package.h"

f_resource_platform::~f_resource_platform()
{
    close();
    // close leaves the object closed even when ::close fails, which is why this check holds after
    // any state.
    F_ASSERT(handle_ == -1 && mode_ == 0);
}

int f_resource_platform::find_member(const char*, f_resource_platform*)
{
    // A plain file claims no member names; only provider subclasses override this.
    return result_wrong_state;
}

int f_resource_platform::open(const char* name, int mode)
{
    if (mode_ != 0)
        return result_wrong_state;

    // A name that points into the current directory is looked for by its bare file name.
    char directory[260];
    std::strncpy(directory, name, 259);
    directory[259] = 0;
    // Only the folder part is compared with the current directory. A name of at most 259
    // characters is assumed, since longer ones are cut.
    strip_file_name(directory);
    char cwd[260];
    current_directory(cwd, sizeof cwd);
    const char* reduced = name;
    if (std::strcmp(directory, cwd) == 0)
        reduced = file_name_part(name);

    f_list<f_resource_package>& providers = resource_providers();
    for (f_object_listable* e = providers.first(); e != providers.end(); e = providers.next_of(e)) {
        // Providers are asked in list order, and the first that opens the member into this object
        // wins. The mode is not checked on this path.
        if (f_list<f_resource_package>::as_element(e)->find_member(reduced, this) == result_ok)
            return result_ok;
    }

    // Only reading is supported for loose files; other modes are refused after no provider claimed
    // the name.
    if (mode != resource_mode_read)
        return result_unsupported;
    F_ASSERT(handle_ == -1);
    int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return result_not_found;
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    handle_ = fd;
    mode_ = resource_mode_read;
    base_offset_ = 0;
    window_size_ = no_window;
    return result_ok;
}

int f_resource_platform::close()
{
    // Closing an object that is already closed succeeds with 0.
    if (mode_ == 0 && handle_ == -1)
        return 0;
    F_ASSERT(handle_ != -1);
    int result = ::close(handle_);
    handle_ = -1;
    mode_ = 0;
    base_offset_ = 0;
    window_size_ = no_window;
    return result;
}

int f_resource_platform::read(void* buffer, int count)
{
    if (mode_ == 0)
        return result_wrong_state;
    if (mode_ != resource_mode_read)
        return result_not_readable;
    // A request for 0 or fewer bytes is treated as failure, not as an empty read.
    if (count <= 0)
        return result_io_failure;
    // A view ends where its member ends: what lies beyond belongs to the package.
    int wanted = count;
    if (window_size_ != no_window) {
        // Bytes left in the view, measured from the shared file position. For example, with base
        // 100, size 50 and position 140, left is 10, so a request for 16 reads 10 bytes.
        long long left = base_offset_ + window_size_ - lseek(handle_, 0, SEEK_CUR);
        if (left < wanted)
            wanted = left > 0 ? static_cast<int>(left) : 0;
    }
    char* out = static_cast<char*>(buffer);
    int done = 0;
    while (done < wanted) {
        ssize_t n = ::read(handle_, out + done, static_cast<std::size_t>(wanted - done));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file before the wanted count is reached is a failure, and so is any other error.
        if (n <= 0)
            return result_io_failure;
        done += static_cast<int>(n);
    }
    // A read that the view cut short still copies its bytes, yet reports failure.
    return done == count ? result_ok : result_io_failure;
}

int f_resource_platform::seek(int origin, int offset)
{
    if (mode_ != resource_mode_read)
        return result_wrong_state;
    switch (origin) {
    case 0:
        // Offsets from the start count from the view's base, so 0 is the member's first byte.
        lseek(handle_, static_cast<off_t>(base_offset_ + offset), SEEK_SET);
        break;
    case 1:
        lseek(handle_, offset, SEEK_CUR);
        break;
    case 2:
        if (window_size_ != no_window)
            lseek(handle_, static_cast<off_t>(base_offset_ + window_size_ - offset), SEEK_SET);
        else
            lseek(handle_, offset, SEEK_END);
        break;
    default:
        return result_unsupported;
    }
    return result_ok;
}

int f_resource_platform::tell(int* position)
{
    if (mode_ != resource_mode_read)
        return result_wrong_state;
    off_t now = lseek(handle_, 0, SEEK_CUR);
    *position = static_cast<int>(now - base_offset_);
    return result_ok;
}

int f_resource_platform::size()
{
    if (mode_ != resource_mode_read)
        return -1;
    int length = 0;
    // In a view this yields window_size_. For a loose file it yields the file's length.
    seek(2, 0);
    tell(&length);
    seek(0, 0);
    return length;
}

int f_resource_platform::open_window(f_resource_platform* package, int size)
{
    if (mode_ != 0 || package->mode_ != resource_mode_read)
        return result_wrong_state;
    // The duplicate shares the package's open file and so its file position.
    int fd = fcntl(package->handle_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return result_io_failure;
    handle_ = fd;
    mode_ = resource_mode_read;
    // The view starts at the package's current position, so the caller must seek the package to
    // the member before opening the window.
    base_offset_ = lseek(fd, 0, SEEK_CUR);
    window_size_ = size;
    return result_ok;
}
