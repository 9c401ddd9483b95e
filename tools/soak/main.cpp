// vantrel-soak: ten minutes (by default) of varied audio processed offline
// while every parameter is automated at random, curves are edited and host
// blocks change length; prints progress and checks that the output stays
// finite and below the stated bound and that memory stays flat.

#include "soak/Soak.h"

#include <iostream>

using namespace vantrel::tools;

namespace
{
    // Printed with every argument error and for --help.
    const char* const usage = "usage: vantrel-soak [--minutes M] [--rate HZ] [--block N] [--seed S]\n"
                              "Processes M minutes of audio (default 10) at HZ (default 48000) with host blocks of\n"
                              "1 to 3 N samples (default N 512) under random automation of all parameters and\n"
                              "random curve edits, in all three split modes. Exits 0 when the output stayed finite\n"
                              "and below +40 dBFS and the heap did not grow, 1 otherwise.\n";

    // Bytes to mebibytes with one decimal place.
    juce::String megabytes (double bytes) { return juce::String (bytes / (1024.0 * 1024.0), 1) + " MB"; }

    // The -200 dB floor makes a silent run print -200 dBFS instead of minus infinity.
    juce::String decibels (float gain) { return juce::String (juce::Decibels::gainToDecibels (gain, -200.0f), 1) + " dBFS"; }

    // Rounds to whole seconds, used for progress and per-mode times alike.
    juce::String seconds (double s) { return juce::String (juce::roundToInt (s)) + " s"; }

    // One progress line, flushed with endl so it shows while the soak runs; totalSeconds is the
    // planned length, not the audio done so far.
    void print (const SoakReport& r, double totalSeconds)
    {
        std::cout << "soak: " << seconds (r.secondsDone) << " of " << seconds (totalSeconds) << " of audio, " << r.blocks
                  << " blocks, " << r.automationChanges << " parameter changes, " << r.curveEdits
                  << " curve edits; peak " << decibels (r.peak) << " at " << juce::String (r.peakAt, 1)
                  << " s; non-finite " << r.nonFiniteSamples << "; Soft " << seconds (r.secondsPerMode[0]) << ", Hard "
                  << seconds (r.secondsPerMode[1]) << ", Lineal " << seconds (r.secondsPerMode[2]) << "; heap "
                  << megabytes (r.heapNow) << ", resident " << megabytes (r.residentNow) << std::endl;
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce; // message manager for the parameter tree; no window is opened

    SoakSettings settings;
    // Each option consumes the next argument as its value; i advances past it at the end of a
    // pass.
    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        const juce::String value = i + 1 < argc ? juce::String (argv[i + 1]) : juce::String();
        // Only digits and dots count, so a signed or negative value, or a missing one after the
        // last option, is refused. A negative seed therefore cannot be given.
        const bool isNumber = value.containsOnly ("0123456789.") && value.isNotEmpty();

        // Checked before the number test, so --help works even as the last argument with no value
        // after it.
        if (option == "--help" || option == "-h")
        {
            std::cout << usage;
            return 0;
        }
        if (! isNumber)
        {
            std::cerr << "vantrel-soak: error: " << option << " needs a number" << std::endl << usage;
            return 2;
        }

        // An option whose value is out of range falls through to the same error branch as an
        // unknown option: minutes must be above 0, the rate at least 8000 Hz and the block at
        // least 1.
        if (option == "--minutes" && value.getDoubleValue() > 0.0)
            settings.seconds = 60.0 * value.getDoubleValue();
        else if (option == "--rate" && value.getDoubleValue() >= 8000.0)
            settings.sampleRate = value.getDoubleValue();
        else if (option == "--block" && value.getIntValue() >= 1)
            settings.preparedBlockSize = value.getIntValue();
        else if (option == "--seed")
            settings.seed = value.getLargeIntValue();
        else
        {
            std::cerr << "vantrel-soak: error: cannot use " << option << " " << value << std::endl << usage;
            return 2;
        }
        ++i;
    }

    // Every report runSoak passes during the run is printed as a progress line.
    const auto report = runSoak (settings, [&] (const SoakReport& r) { print (r, settings.seconds); });

    std::cout << "soak " << (report.passed() ? "passed" : "FAILED") << ": peak " << decibels (report.peak)
              << " (bound " << decibels (soakPeakBound) << "), " << report.nonFiniteSamples
              << " non-finite samples, heap growth after warm-up " << megabytes (report.heapGrowth())
              << " (limit " << megabytes (soakHeapGrowthLimitBytes) << "), resident "
              << megabytes (report.residentAfterWarmUp) << " -> " << megabytes (report.residentNow) << std::endl
              << "settings at the peak: " << report.peakSettings << std::endl;
    // Exit 0 when the report passed; 1 for a failed soak, apart from the usage errors above (2).
    return report.passed() ? 0 : 1;
}
