#pragma once

// The few POSIX file calls the file readers make, for POSIX systems and for
// Windows. On Windows the C runtime has them in another form: paths go in as
// UTF-16 (a UTF-8 path would be read in the ANSI code page), files open in
// binary mode, there are no links to look at and no positioned read.

#include <juce_core/juce_core.h>

#include <cerrno>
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

inline long long writeAt (int fd, const void* source, size_t n, juce::int64 offset)
{
    if (::_lseeki64 (fd, offset, SEEK_SET) < 0)
        return -1;
    return ::_write (fd, source, (unsigned int) std::min (n, (size_t) INT_MAX));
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

inline long long writeAt (int fd, const void* source, size_t n, juce::int64 offset)
{
    return ::pwrite (fd, source, n, (off_t) offset);
}

inline int close (int fd) { return ::close (fd); }
#endif

/** Moves all n bytes at an offset with step (readAt or writeAt), going on
    after partial transfers and interruptions; false unless all of them moved. */
template <typename Bytes, typename Step>
bool transferAll (Step&& step, int fd, Bytes* bytes, size_t n, juce::int64 offset)
{
    while (n > 0)
    {
        const auto done = step (fd, bytes, n, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        offset += done;
        n -= (size_t) done;
    }
    return true;
}

/** Reads all n bytes at an offset; false unless all of them were there. */
inline bool readAll (int fd, void* destination, size_t n, juce::int64 offset)
{
    return transferAll ([] (int f, char* p, size_t k, juce::int64 at) { return readAt (f, p, k, at); }, fd,
                        static_cast<char*> (destination), n, offset);
}

/** Writes all n bytes at an offset; false when the system refuses (errno says why). */
inline bool writeAll (int fd, const void* source, size_t n, juce::int64 offset)
{
    return transferAll ([] (int f, const char* p, size_t k, juce::int64 at) { return writeAt (f, p, k, at); }, fd,
                        static_cast<const char*> (source), n, offset);
}

} // namespace vantrel::native
