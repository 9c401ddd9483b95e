#pragma once

#include <juce_core/juce_core.h>

namespace vantrel::tools
{

/** An output file that is written beside its destination and takes the
    destination's place only when complete, so a failed or interrupted write
    never leaves a half-written file where the output belongs.

    On Linux the file has no name until it is complete (O_TMPFILE, then linked
    in and renamed over the destination), so even a killed process leaves
    nothing behind. Where the file system cannot do that (and on Windows), it
    is a hidden file named ".vantrel-render-<process id>-<n>.part" in the
    destination's folder; an interrupt (SIGINT, SIGTERM) removes it, and the
    next output opened in that folder removes any that a process which no
    longer runs left behind. VANTREL_NAMED_TEMPORARY_FILES=1 in the
    environment makes every file a named one, as on a file system without
    unnamed files (the renderer's tests use it).

    A destination that is a symbolic link is written through to the file the
    link leads to, and a replaced file keeps its permission bits (and, where
    this process may set them, its owner and group). */
class StagedOutputFile
{
public:
    StagedOutputFile() = default;
    /** Abandons the file unless it was committed. */
    ~StagedOutputFile();

    /** Starts the file for a destination: nothing there yet, or a regular
        file (or a link to one), which the commit replaces. On failure returns
        false with one line in error naming the path. */
    bool open (const juce::File& destination, juce::String& error);

    /** Appends bytes; false when the write fails (errno says why). */
    bool append (const void* data, size_t numBytes);
    /** Writes bytes at an offset without moving the append position. */
    bool writeAt (juce::int64 offset, const void* data, size_t numBytes);
    /** Reads bytes back from an offset; false unless all of them are there. */
    bool readAt (juce::int64 offset, void* data, size_t numBytes) const;
    /** The bytes appended so far. */
    juce::int64 size() const noexcept { return length; }

    /** Puts the complete file in place. On failure returns false with one
        line in error; when the file could not be moved into place but is
        still on disk under its temporary name, the line says where. */
    bool commit (juce::String& error);

    /** Removes the file (nothing is put in place). */
    void abandon();

    /** The file the commit replaces: the destination with links followed. */
    const juce::File& destination() const noexcept { return finalFile; }

    /** Removes the pending temporary file, then ends the process, on SIGINT
        and SIGTERM (the exit status is the signal's, as for an unhandled
        one). Call once, early, in a program that writes staged outputs. */
    static void removeOnInterrupt();

private:
    juce::File finalFile, tempFile;
    int fd = -1;
    int folderFd = -1;
    bool unnamed = false;
    bool replacesFile = false;
    juce::int64 length = 0;
    juce::int64 ownerId = -1, groupId = -1;
    unsigned int permissionBits = 0;

    JUCE_DECLARE_NON_COPYABLE (StagedOutputFile)
};

} // namespace vantrel::tools
