#pragma once

#include <juce_core/juce_core.h>

namespace vantrel
{

/** What became of reading a small file. */
enum class SmallFileStatus
{
    read,
    missing,        ///< nothing at that path
    brokenLink,     ///< a symbolic link to nothing
    notRegularFile, ///< a folder, pipe, socket or device
    tooLarge,       ///< more bytes than allowed
    unreadable      ///< it exists but cannot be opened or read (permissions, I/O)
};

/** The status of a read and, when the system refused it, the error number. */
struct SmallFileResult
{
    SmallFileStatus status = SmallFileStatus::missing;
    int systemError = 0;

    bool ok() const noexcept { return status == SmallFileStatus::read; }

    /** A short phrase to follow a file's name in a message, e.g. "is not a
        regular file" or "is larger than 4 MiB". */
    juce::String describe (size_t maxBytes) const;
};

/** Reads a whole regular file of at most maxBytes into data.

    Only regular files are opened (symbolic links are followed), and without
    blocking, so a pipe, a device or a folder where a small file is expected
    is refused at once instead of hanging or streaming for ever. At most
    maxBytes + 1 bytes are read, however large the file claims or turns out to
    be. Any thread; it blocks only on the disk. */
SmallFileResult readSmallFile (const juce::File& file, size_t maxBytes, juce::MemoryBlock& data);

/** True when the path names a regular file (following links). */
bool isRegularFile (const juce::File& file);

} // namespace vantrel
