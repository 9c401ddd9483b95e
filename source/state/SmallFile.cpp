/*
 * Reads a whole small regular file into memory with native descriptor calls and turns the outcome
 * into a status and a phrase for messages. readSmallFile checks the path, opens it, checks the
 * open descriptor again, then reads in a loop into a buffer that never grows past maxBytes + 1;
 * ScopedDescriptor closes the descriptor on every return. describe maps each status to a phrase,
 * using sizeText for the limit and strerror for systemError.
 */
#include "state/SmallFile.h"
#include "state/NativeFiles.h"

#include <cerrno>
#include <cstring>

namespace vantrel
{
namespace
{
    struct ScopedDescriptor
    {
        explicit ScopedDescriptor (int d) noexcept : fd (d) {}
        ~ScopedDescriptor()
        {
            // A negative descriptor from a failed open is never closed.
            if (fd >= 0)
                native::close (fd);
        }
        const int fd;
        JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
    };

    juce::String sizeText (size_t bytes)
    {
        // Uses the largest unit that divides exactly: 4194304 gives "4 MiB", 2048 gives "2 KiB",
        // 1536 gives "1536 bytes".
        if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
            return juce::String ((juce::uint64) (bytes / (1024 * 1024))) + " MiB";
        if (bytes >= 1024 && bytes % 1024 == 0)
            return juce::String ((juce::uint64) (bytes / 1024)) + " KiB";
        return juce::String ((juce::uint64) bytes) + " bytes";
    }
} // namespace

bool isRegularFile (const juce::File& file)
{
    native::FileInfo info {};
    return native::status (file.getFullPathName(), info) == 0 && S_ISREG (info.st_mode);
}

SmallFileResult readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data)
{
    data.reset();
    const auto path = file.getFullPathName();

    // Look before opening: opening a device or a pipe can itself block or act.
    native::FileInfo info {};
    if (native::status (path, info) != 0)
    {
        // The status call follows links, so a link to nothing also fails here; linkStatus examines
        // the link itself to tell brokenLink from missing.
        if (errno == ENOENT)
        {
            native::FileInfo link {};
            return { native::linkStatus (path, link) == 0 && native::isLink (link) ? SmallFileStatus::brokenLink
                                                                                  : SmallFileStatus::missing };
        }
        return { SmallFileStatus::unreadable, errno };
    }
    if (! S_ISREG (info.st_mode))
        return { SmallFileStatus::notRegularFile };
    if ((juce::uint64) info.st_size > (juce::uint64) maxBytes)
        return { SmallFileStatus::tooLarge };

    // The path may have been replaced since; what is opened is checked again.
    const ScopedDescriptor descriptor (native::openForReading (path));
    if (descriptor.fd < 0)
        return { SmallFileStatus::unreadable, errno };
    if (native::status (descriptor.fd, info) != 0)
        return { SmallFileStatus::unreadable, errno };
    if (! S_ISREG (info.st_mode))
        return { SmallFileStatus::notRegularFile };

    // One byte more than allowed tells a file that has grown past the limit.
    data.setSize (std::min ((size_t) info.st_size, maxBytes) + 1);
    size_t total = 0;
    for (;;)
    {
        if (total == data.getSize())
        {
            // A full buffer of maxBytes + 1 bytes means the file has more bytes than allowed.
            if (total > maxBytes)
                break;
            // Doubles plus 4096, capped at maxBytes + 1: a one-byte buffer grows to 4098 bytes.
            data.setSize (std::min (maxBytes + 1, total * 2 + 4096));
        }
        const auto n = native::readNext (descriptor.fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            // errno is saved before reset, whose work could change it.
            const int error = errno;
            data.reset();
            return { SmallFileStatus::unreadable, error };
        }
        // A read of zero bytes is taken as the end of the file.
        if (n == 0)
            break;
        total += (size_t) n;
    }

    if (total > maxBytes)
    {
        data.reset();
        return { SmallFileStatus::tooLarge };
    }
    // The buffer is trimmed to the bytes actually read.
    data.setSize (total);
    return { SmallFileStatus::read };
}

juce::String SmallFileResult::describe (size_t maxBytes) const
{
    switch (status)
    {
        case SmallFileStatus::read: return "was read";
        case SmallFileStatus::missing: return "does not exist";
        case SmallFileStatus::brokenLink: return "is a link to a file that does not exist";
        case SmallFileStatus::notRegularFile: return "is not a regular file";
        case SmallFileStatus::tooLarge: return "is larger than " + sizeText (maxBytes);
        case SmallFileStatus::unreadable: return "cannot be read (" + juce::String (std::strerror (systemError)).toLowerCase() + ")";
    }
    return {};
}

} // namespace vantrel
