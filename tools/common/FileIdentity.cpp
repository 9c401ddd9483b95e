/*
 * Decides whether two paths name one file by comparing the identity the system reports, not the
 * path text. On Windows it opens a handle and compares the volume serial number and file index;
 * elsewhere it compares stat's device and inode. An empty File on either side gives false before
 * any system call.
 */
#include "common/FileIdentity.h"

#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <sys/stat.h>
#endif

namespace vantrel::tools
{

#ifdef _WIN32
namespace
{
    // A file's identity on Windows: its volume's serial number and its index
    // on that volume (stat's inode number is always 0 there).
    bool identify (const juce::File& file, BY_HANDLE_FILE_INFORMATION& info)
    {
        // Access 0 asks only for metadata, the share flags let a file held open elsewhere still be
        // opened, and backup semantics lets a folder be opened too.
        const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        const bool known = GetFileInformationByHandle (handle, &info) != 0;
        // The handle is closed whether or not the information was read.
        CloseHandle (handle);
        return known;
    }
} // namespace

bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == juce::File() || b == juce::File())
        return false;

    BY_HANDLE_FILE_INFORMATION first {}, second {};
    return identify (a, first) && identify (b, second) && first.dwVolumeSerialNumber == second.dwVolumeSerialNumber
           && first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}
#else
bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == juce::File() || b == juce::File())
        return false;

    struct stat first {}, second {};
    // stat follows symbolic links, so a link and its target compare equal; a failed stat on either
    // path gives false.
    return ::stat (a.getFullPathName().toRawUTF8(), &first) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
#endif

} // namespace vantrel::tools
