/*
 * Writes whole files so that a failure leaves the old file as it was, and checks whether a folder
 * takes new files. replace_file writes into a uniquely named sibling of the target, forces it to
 * disk, renames it over the target and then syncs the folder. folder_writable uses the same
 * unique-name creation for a throwaway probe.
 */
#include "f_file_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// Creates a file of a unique name beginning with prefix; -1 on failure.
int create_unique(const std::string& prefix, std::string& path)
{
    // mkostemp replaces the six X's in place, so the buffer must stay writable until the call
    // returns. Because the file sits in the target's own folder, the later rename stays within one
    // file system.
    path = prefix + ".XXXXXX";
    return mkostemp(path.data(), O_CLOEXEC);
}

bool write_all(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        // A write interrupted by a signal before any byte moved is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes is treated as failure, so the loop cannot spin forever on a device
        // that takes nothing.
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the folder's new entry as lasting as the file's contents.
void sync_folder(const char* folder)
{
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

bool replace_file(const char* folder, const char* name, const void* data, std::size_t size)
{
    std::string target = std::string(folder) + "/" + name;
    std::string fresh;
    int fd = create_unique(target, fresh);
    if (fd < 0)
        return false;
    bool written = write_all(fd, data, size) && fsync(fd) == 0;
    // Write errors can first surface at close, so a failing close also cancels the replacement.
    if (close(fd) != 0)
        written = false;
    if (!written || rename(fresh.c_str(), target.c_str()) != 0) {
        unlink(fresh.c_str());
        return false;
    }
    // Runs only after a successful rename. Its own failure is ignored, since the new file is
    // already in place.
    sync_folder(folder);
    return true;
}

bool folder_writable(const char* folder)
{
    std::string probe;
    int fd = create_unique(std::string(folder) + "/.write_check", probe);
    if (fd < 0)
        return false;
    close(fd);
    // The probe is removed at once; only the creation mattered.
    unlink(probe.c_str());
    return true;
}
