#pragma once

#include <juce_core/juce_core.h>

namespace vantrel::tools
{

/** True when both paths lead to one existing file, however they are spelled:
    after following every link, the same device and inode (so a hard link
    counts too; on Windows, the same volume and file index). False when either
    path leads nowhere. */
bool isSameFile (const juce::File& a, const juce::File& b);

} // namespace vantrel::tools
