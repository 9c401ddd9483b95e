#include "common/FileIdentity.h"

#include <sys/stat.h>

namespace vantrel::tools
{

bool isSameFile (const juce::File& a, const juce::File& b)
{
    if (a == juce::File() || b == juce::File())
        return false;

    struct stat first {}, second {};
    return ::stat (a.getFullPathName().toRawUTF8(), &first) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace vantrel::tools
