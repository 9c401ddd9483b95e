#pragma once

#include "processor/VantrelProcessor.h"

namespace vantrel::fuzz
{

/** JUCE set up once for the whole run, and two processors: one that takes the
    input and one that restores what the first saves. */
struct FuzzProcessors
{
    juce::ScopedJuceInitialiser_GUI juce;
    VantrelProcessor target, mirror;
};

FuzzProcessors& processors();

/** Whatever the target accepted must survive its own save: the mirror,
    restored from the target's host block, holds exactly the target's state
    and saves exactly the same block. Aborts otherwise, so the fuzzer keeps the
    input. */
void checkSaveRestoresWhatPlays();

} // namespace vantrel::fuzz
