#pragma once

// The few POSIX file calls the file readers make, for POSIX systems and for
// Windows. On Windows the C runtime has them in another form: paths go in as
// UTF-16 (a UTF-8 path would be read in the ANSI code page), files open in
// binary mode, there are no links to look at and no positioned read.

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
 #include <io.h>
 #include <climits>
#else
 #include <unistd.h>
#endif

namespace vantrel::native
{

#ifdef _WIN32
using FileInfo = struct _stat64;

inline int status (const juce::String& path, FileInfo& info) { return ::_wstat64 (path.toWideCharPointer(), &info); }
inline int linkStatus (const juce::String& path, FileInfo& info) { return status (path, info); }
inline int status (int fd, FileInfo& info) { return ::_fstat64 (fd, &info); }
inline bool isLink (const FileInfo&) { return false; }

/** Opens a file for reading; not inherited by child processes. */
inline int openForReading (const juce::String& path)
{
    return ::_wopen (path.toWideCharPointer(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

inline long long readAt (int fd, void* destination, size_t n, juce::int64 offset)
{
    if (::_lseeki64 (fd, offset, SEEK_SET) < 0)
        return -1;
    return ::_read (fd, destination, (unsigned int) std::min (n, (size_t) INT_MAX));
}

inline long long readNext (int fd, void* destination, size_t n)
{
    return ::_read (fd, destination, (unsigned int) std::min (n, (size_t) INT_MAX));
}

inline int close (int fd) { return ::_close (fd); }
#else
using FileInfo = struct stat;

inline int status (const juce::String& path, FileInfo& info) { return ::stat (path.toRawUTF8(), &info); }
inline int linkStatus (const juce::String& path, FileInfo& info) { return ::lstat (path.toRawUTF8(), &info); }
inline int status (int fd, FileInfo& info) { return ::fstat (fd, &info); }
inline bool isLink (const FileInfo& info) { return S_ISLNK (info.st_mode); }

/** Opens a file for reading without blocking (a pipe or device that took the
    path's place must not hang the reader), as no controlling terminal, and
    closed in child processes. */
inline int openForReading (const juce::String& path)
{
    return ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

inline long long readAt (int fd, void* destination, size_t n, juce::int64 offset)
{
    return ::pread (fd, destination, n, (off_t) offset);
}

inline long long readNext (int fd, void* destination, size_t n) { return ::read (fd, destination, n); }

inline int close (int fd) { return ::close (fd); }
#endif

} // namespace vantrel::native
