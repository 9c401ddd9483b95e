/*
 * Keeps one pair of processors for the whole fuzz run, built on the first call, and checks that
 * the target's saved block restores into the mirror, saves back byte for byte and gives an
 * equivalent state tree with curves.
 */
#include "fuzz/FuzzProcessor.h"

#include <cstdio>
#include <cstdlib>

namespace vantrel::fuzz
{

FuzzProcessors& processors()
{
    static FuzzProcessors instance;
    return instance;
}

void checkSaveRestoresWhatPlays()
{
    auto& p = processors();
    juce::MemoryBlock saved;
    p.target.getStateInformation (saved);
    p.mirror.setStateInformation (saved.getData(), (int) saved.getSize());

    juce::MemoryBlock again;
    p.mirror.getStateInformation (again);
    if (saved != again || ! p.mirror.state().stateWithCurves().isEquivalentTo (p.target.state().stateWithCurves()))
    {
        std::fprintf (stderr, "saved state does not restore to itself:\n%s\n%s\n",
                      saved.toString().toRawUTF8(), again.toString().toRawUTF8());
        std::abort();
    }
}

} // namespace vantrel::fuzz
