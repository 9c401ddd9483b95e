/*
 * Stages output in a temporary file in the destination's folder and moves it over the destination
 * only on commit, so a partial render never replaces the destination. open uses an unnamed
 * O_TMPFILE file when the platform and setting allow, otherwise a hidden
 * ".vantrel-render-<pid>-<n>.part" file, and first removes part files left by processes that no
 * longer run. append, writeAt and readAt act on that descriptor; commit puts the file in place;
 * abandon, also run by the destructor, closes and deletes whatever is pending. The handler that
 * removeOnInterrupt installs deletes the pending part through file-scope state kept by setPending
 * and clearPending.
 */
#include "common/StagedOutputFile.h"

#include "state/NativeFiles.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
 #include <io.h>
 #include <process.h>
#else
 #include <dirent.h>
 #include <limits.h>
 #include <unistd.h>
#endif

namespace vantrel::tools
{
namespace
{
#ifndef _WIN32
    bool unnamedFilesAllowed()
    {
        // Named files are forced only when the variable is exactly "1"; unset or any other value
        // allows unnamed files.
        const char* setting = std::getenv ("VANTREL_NAMED_TEMPORARY_FILES");
        return setting == nullptr || std::strcmp (setting, "1") != 0;
    }
#endif

    constexpr const char* partPrefix = ".vantrel-render-";
    constexpr const char* partSuffix = ".part";

    juce::String partName (int processId, int n)
    {
        // For example process 4321 and attempt 0 give ".vantrel-render-4321-0.part".
        return partPrefix + juce::String (processId) + "-" + juce::String (n) + partSuffix;
    }

    // The process id a part file's name holds, or -1 when the name is not one of ours.
    int partOwner (const juce::String& name)
    {
        // ".vantrel-render-4321-0.part" gives 4321; a non-digit part or a pid longer than 9 digits
        // gives -1, which keeps getIntValue from overflowing an int.
        if (! name.startsWith (partPrefix) || ! name.endsWith (partSuffix))
            return -1;
        const auto middle = name.substring ((int) std::strlen (partPrefix), name.length() - (int) std::strlen (partSuffix));
        const auto pid = middle.upToFirstOccurrenceOf ("-", false, false);
        const auto n = middle.fromFirstOccurrenceOf ("-", false, false);
        if (pid.isEmpty() || n.isEmpty() || ! pid.containsOnly ("0123456789") || ! n.containsOnly ("0123456789")
            || pid.length() > 9)
            return -1;
        return pid.getIntValue();
    }

    juce::String reason (int error) { return juce::String (std::strerror (error)); }

#ifdef _WIN32
    // The pending part file, for the interrupt handler.
    wchar_t pendingPath[MAX_PATH * 4] {};
    volatile int pendingFd = -1;
    // Read by the signal handler. setPending clears this flag before changing the path and sets it
    // again afterwards, so the handler never acts on a half-written path.
    volatile std::sig_atomic_t pendingSet = 0;

    void clearPending() { pendingSet = 0; }

    void setPending (const juce::File& file, int fd)
    {
        pendingSet = 0;
        const auto wide = file.getFullPathName();
        wcsncpy (pendingPath, wide.toWideCharPointer(), sizeof (pendingPath) / sizeof (wchar_t) - 1);
        pendingFd = fd;
        pendingSet = 1;
    }

    extern "C" void removePendingAndExit (int sig)
    {
        // After removing the part, restoring the default action and raising the signal again ends
        // the process with that signal's usual status.
        if (pendingSet != 0)
        {
            ::_close (pendingFd);
            ::_wunlink (pendingPath);
        }
        std::signal (sig, SIG_DFL);
        std::raise (sig);
    }

    bool processIsRunning (int pid)
    {
        const auto handle = OpenProcess (PROCESS_QUERY_LIMITED_INFORMATION, FALSE, (DWORD) pid);
        if (handle == nullptr)
            return GetLastError() == ERROR_ACCESS_DENIED;
        DWORD code = 0;
        const bool running = GetExitCodeProcess (handle, &code) != 0 && code == STILL_ACTIVE;
        CloseHandle (handle);
        return running;
    }

    void removeStaleParts (const juce::File& folder)
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String (partPrefix) + "*" + partSuffix))
        {
            const int owner = partOwner (file.getFileName());
            // Only parts that belong to another process that is no longer running are deleted.
            if (owner > 0 && owner != (int) GetCurrentProcessId() && ! processIsRunning (owner))
                ::_wunlink (file.getFullPathName().toWideCharPointer());
        }
    }
#else
    // The pending part file, for the interrupt handler: its folder and name.
    char pendingName[64] {};
    volatile int pendingFolder = -1;
    volatile std::sig_atomic_t pendingSet = 0;

    void clearPending() { pendingSet = 0; }

    void setPending (int folderFd, const juce::String& name)
    {
        pendingSet = 0;
        // snprintf cuts the name to 63 bytes and always terminates it; part names are far shorter.
        std::snprintf (pendingName, sizeof (pendingName), "%s", name.toRawUTF8());
        pendingFolder = folderFd;
        pendingSet = 1;
    }

    extern "C" void removePendingAndExit (int sig)
    {
        if (pendingSet != 0)
            ::unlinkat (pendingFolder, pendingName, 0);
        ::signal (sig, SIG_DFL);
        ::raise (sig);
    }

    void removeStaleParts (int folderFd)
    {
        // A duplicate is handed to fdopendir because closedir closes the descriptor it owns, and
        // folderFd must stay open.
        const int listing = ::dup (folderFd);
        if (listing < 0)
            return;
        DIR* dir = ::fdopendir (listing);
        if (dir == nullptr)
        {
            ::close (listing);
            return;
        }
        while (const auto* entry = ::readdir (dir))
        {
            const juce::String name (juce::CharPointer_UTF8 (entry->d_name));
            const int owner = partOwner (name);
            // kill with signal 0 only probes for the process; a part is removed only when errno is
            // ESRCH, so an EPERM (process alive but not ours) keeps it.
            if (owner <= 0 || owner == (int) ::getpid() || ::kill (owner, 0) == 0 || errno != ESRCH)
                continue;
            struct stat info {};
            // Without following links, and only for regular files, so a link named like a part
            // never removes what it points at.
            if (::fstatat (folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode))
                ::unlinkat (folderFd, entry->d_name, 0);
        }
        ::closedir (dir);
    }

    // The path a folder descriptor leads to now (the folder may have been
    // renamed since it was opened), or fallback when that cannot be told.
    juce::File folderNow (int folderFd, const juce::File& fallback)
    {
        char link[64], path[PATH_MAX];
        std::snprintf (link, sizeof (link), "/proc/self/fd/%d", folderFd);
        // readlink does not terminate its result, hence the one byte kept spare and path[n] set to
        // 0 below; anything that is not an absolute path falls back.
        const auto n = ::readlink (link, path, sizeof (path) - 1);
        if (n <= 0 || path[0] != '/')
            return fallback;
        path[n] = 0;
        return juce::File (juce::String (juce::CharPointer_UTF8 (path)));
    }
#endif
} // namespace

void StagedOutputFile::removeOnInterrupt()
{
#ifdef _WIN32
    std::signal (SIGINT, removePendingAndExit);
    std::signal (SIGTERM, removePendingAndExit);
#else
    // On POSIX, sigaction with an empty mask replaces the handler for both signals.
    struct sigaction action {};
    action.sa_handler = removePendingAndExit;
    sigemptyset (&action.sa_mask);
    ::sigaction (SIGINT, &action, nullptr);
    ::sigaction (SIGTERM, &action, nullptr);
#endif
}

// An uncommitted stage is closed and deleted when the object goes away.
StagedOutputFile::~StagedOutputFile() { abandon(); }

bool StagedOutputFile::append (const void* data, size_t numBytes)
{
    // The length advances only after every byte is written; writeAt at other offsets, such as a
    // header rewrite, leaves length unchanged.
    if (! writeAt (length, data, numBytes))
        return false;
    length += (juce::int64) numBytes;
    return true;
}

bool StagedOutputFile::writeAt (juce::int64 offset, const void* data, size_t numBytes)
{
    return fd >= 0 && native::writeAll (fd, data, numBytes, offset);
}

bool StagedOutputFile::readAt (juce::int64 offset, void* data, size_t numBytes) const
{
    return fd >= 0 && native::readAll (fd, data, numBytes, offset);
}

#ifdef _WIN32

bool StagedOutputFile::open (const juce::File& destination, juce::String& error)
{
    // Any earlier stage is dropped first, so one object stages one file at a time.
    abandon();
    finalFile = destination;
    const auto folder = destination.getParentDirectory();
    if (! folder.isDirectory())
    {
        error = "output folder does not exist: " + folder.getFullPathName();
        return false;
    }
    if (destination.exists() && ! destination.existsAsFile())
    {
        error = "output exists and is not a regular file (a folder, pipe, device or broken link): " + destination.getFullPathName();
        return false;
    }
    removeStaleParts (folder);

    // Up to 1000 names are tried; only EEXIST moves on to the next number, any other error stops.
    for (int n = 0; n < 1000; ++n)
    {
        const auto candidate = folder.getChildFile (partName ((int) GetCurrentProcessId(), n));
        fd = ::_wopen (candidate.getFullPathName().toWideCharPointer(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE);
        if (fd >= 0)
        {
            tempFile = candidate;
            // Hidden while being written; the attribute is cleared again before the move.
            SetFileAttributesW (candidate.getFullPathName().toWideCharPointer(), FILE_ATTRIBUTE_HIDDEN);
            setPending (tempFile, fd);
            length = 0;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    error = "cannot write to " + folder.getFullPathName() + " (" + reason (errno) + ")";
    return false;
}

bool StagedOutputFile::commit (juce::String& error)
{
    if (fd < 0)
    {
        error = "nothing to put in place: " + finalFile.getFullPathName();
        return false;
    }
    // A failing close is reported as a write failure and the part is deleted.
    const bool closed = ::_close (fd) == 0;
    fd = -1;
    if (! closed)
    {
        error = "writing failed (disk full?): " + finalFile.getFullPathName();
        abandon();
        return false;
    }
    SetFileAttributesW (tempFile.getFullPathName().toWideCharPointer(), FILE_ATTRIBUTE_NORMAL);
    // Replaces an existing destination and waits until the move is on disk. On failure the
    // finished file is kept, and pending is cleared so an interrupt no longer deletes it.
    if (MoveFileExW (tempFile.getFullPathName().toWideCharPointer(), finalFile.getFullPathName().toWideCharPointer(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        == 0)
    {
        error = "cannot move the finished file into place: " + finalFile.getFullPathName() + "; it is left at "
                + tempFile.getFullPathName();
        clearPending();
        tempFile = juce::File();
        return false;
    }
    clearPending();
    tempFile = juce::File();
    return true;
}

void StagedOutputFile::abandon()
{
    if (fd >= 0)
        ::_close (fd);
    fd = -1;
    if (tempFile != juce::File())
        ::_wunlink (tempFile.getFullPathName().toWideCharPointer());
    tempFile = juce::File();
    clearPending();
}

#else

bool StagedOutputFile::open (const juce::File& destination, juce::String& error)
{
    abandon();
    const auto typed = destination.getFullPathName();

    // A link is written through to the file it leads to.
    struct stat info {};
    juce::String path = typed;
    // A link is resolved so the rename replaces its target, not the link; a broken link fails
    // realpath and is refused.
    if (::lstat (typed.toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode))
    {
        char resolved[PATH_MAX];
        if (::realpath (typed.toRawUTF8(), resolved) == nullptr)
        {
            error = "output exists and is not a regular file (a folder, pipe, device or broken link): " + typed;
            return false;
        }
        path = juce::String (juce::CharPointer_UTF8 (resolved));
    }
    finalFile = juce::File (path);

    replacesFile = false;
    // An existing regular file's mode, owner and group are recorded so commit can give them to the
    // new file.
    if (::stat (path.toRawUTF8(), &info) == 0)
    {
        if (! S_ISREG (info.st_mode))
        {
            error = "output exists and is not a regular file (a folder, pipe, device or broken link): " + typed;
            return false;
        }
        replacesFile = true;
        permissionBits = (unsigned int) (info.st_mode & 07777);
        ownerId = (juce::int64) info.st_uid;
        groupId = (juce::int64) info.st_gid;
    }
    else if (errno != ENOENT)
    {
        error = "cannot look at the output (" + reason (errno) + "): " + typed;
        return false;
    }

    const auto folder = finalFile.getParentDirectory();
    // The folder descriptor keeps every later *at call on this folder even if it is renamed
    // meanwhile.
    folderFd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
    {
        error = errno == ENOENT ? "output folder does not exist: " + folder.getFullPathName()
                                : "cannot write to " + folder.getFullPathName() + " (" + reason (errno) + ")";
        return false;
    }
    removeStaleParts (folderFd);

    if (unnamedFilesAllowed())
    {
        // An O_TMPFILE file has no name until it is linked, so a crash leaves nothing behind.
        fd = ::openat (folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            unnamed = true;
            length = 0;
            return true;
        }
        // Only a file system without unnamed files falls back to a named one.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        {
            error = "cannot write to " + folder.getFullPathName() + " (" + reason (errno) + ")";
            abandon();
            return false;
        }
    }

    unnamed = false;
    for (int n = 0; n < 1000; ++n)
    {
        const auto name = partName ((int) ::getpid(), n);
        // O_EXCL and O_NOFOLLOW refuse an existing name or a link in the part's place.
        fd = ::openat (folderFd, name.toRawUTF8(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0)
        {
            tempFile = folder.getChildFile (name);
            setPending (folderFd, name);
            length = 0;
            return true;
        }
        if (errno != EEXIST)
            break;
    }
    error = "cannot write to " + folder.getFullPathName() + " (" + reason (errno) + ")";
    abandon();
    return false;
}

bool StagedOutputFile::commit (juce::String& error)
{
    if (fd < 0)
    {
        error = "nothing to put in place: " + finalFile.getFullPathName();
        return false;
    }

    // The replaced file's owner, group and permission bits (the owner first:
    // a change of owner clears the set-id bits).
    if (replacesFile)
    {
        struct stat now {};
        // chown is tried only when the owner or group differs; if setting both fails, setting the
        // group alone is tried.
        if (::fstat (fd, &now) == 0 && ((juce::int64) now.st_uid != ownerId || (juce::int64) now.st_gid != groupId))
            if (::fchown (fd, (uid_t) ownerId, (gid_t) groupId) != 0)
                (void) ::fchown (fd, (uid_t) -1, (gid_t) groupId); // a member of the group may still set it
        (void) ::fchmod (fd, (mode_t) permissionBits);
    }

    // Evaluated only when called, so it reports where the folder is at that moment.
    const auto landedFolder = [this] { return folderNow (folderFd, finalFile.getParentDirectory()); };
    const auto finalName = finalFile.getFileName();

    // An unnamed file gets a hidden name first (linkat cannot replace a file),
    // which the rename then moves over the destination.
    juce::String tempName = tempFile.getFileName();
    if (unnamed)
    {
        char procPath[64];
        std::snprintf (procPath, sizeof (procPath), "/proc/self/fd/%d", fd);
        int why = 0;
        for (int n = 0; n < 1000; ++n)
        {
            tempName = partName ((int) ::getpid(), n);
            // Links through the /proc path first and falls back to AT_EMPTY_PATH; pending is set
            // only once a name exists to delete.
            if (::linkat (AT_FDCWD, procPath, folderFd, tempName.toRawUTF8(), AT_SYMLINK_FOLLOW) == 0
                || ::linkat (fd, "", folderFd, tempName.toRawUTF8(), AT_EMPTY_PATH) == 0)
            {
                why = 0;
                setPending (folderFd, tempName);
                break;
            }
            why = errno;
            if (why != EEXIST)
                break;
        }
        if (why != 0)
        {
            error = "cannot put the finished file in place (" + reason (why) + "): " + finalFile.getFullPathName()
                    + "; nothing was written";
            abandon();
            return false;
        }
    }

    // Closing can report a delayed write error, which is caught before anything replaces the
    // destination.
    const bool closed = ::close (fd) == 0;
    fd = -1;
    if (! closed)
    {
        error = "writing failed (" + reason (errno) + "): " + finalFile.getFullPathName();
        ::unlinkat (folderFd, tempName.toRawUTF8(), 0);
        abandon();
        return false;
    }

    // Renaming within one folder replaces the destination in a single step.
    if (::renameat (folderFd, tempName.toRawUTF8(), folderFd, finalName.toRawUTF8()) != 0)
    {
        const int why = errno;
        // The hidden link of an unnamed file is removed, so nothing is left behind; a named part
        // is kept and tempFile cleared so abandon does not delete it.
        if (unnamed)
        {
            ::unlinkat (folderFd, tempName.toRawUTF8(), 0);
            error = "cannot move the finished file into place (" + reason (why) + "): " + finalFile.getFullPathName()
                    + "; nothing was written";
        }
        else
        {
            error = "cannot move the finished file into place (" + reason (why) + "): " + finalFile.getFullPathName()
                    + "; the finished file is left at " + landedFolder().getChildFile (tempName).getFullPathName();
        }
        clearPending();
        tempFile = juce::File();
        abandon();
        return false;
    }

    // The folder may have been renamed while the file was written: say where it is now.
    finalFile = landedFolder().getChildFile (finalName);
    clearPending();
    tempFile = juce::File();
    abandon();
    return true;
}

void StagedOutputFile::abandon()
{
    // Pending is cleared first, so the handler cannot delete a name while it is being closed or
    // removed.
    clearPending();
    if (fd >= 0)
        ::close (fd);
    fd = -1;
    if (tempFile != juce::File() && folderFd >= 0)
        ::unlinkat (folderFd, tempFile.getFileName().toRawUTF8(), 0);
    tempFile = juce::File();
    if (folderFd >= 0)
        ::close (folderFd);
    folderFd = -1;
    // The next open starts from the named case until it opens an unnamed file again.
    unnamed = false;
}

#endif

} // namespace vantrel::tools
