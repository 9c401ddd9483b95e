// vantrel-testsignal: writes the drum-like test loop used by the demo render,
// the tests and the benchmark.

#include "common/WavFileOutput.h"
#include "common/DrumLoop.h"

#include <iostream>

int main (int argc, char* argv[])
{
    const juce::String usage =
        "usage: vantrel-testsignal OUT.wav [--seconds S] [--rate HZ] [--mono]\n"
        "Writes a drum loop (kick, snare, hats at 120 BPM) peaking at -12 dBFS as a 24-bit WAV.";

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Help anywhere on the line wins before any other argument is checked, and exits 0.
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << usage << std::endl;
        return 0;
    }

    juce::String output;
    double seconds = 8.0, rate = 48000.0;
    int channels = 2;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // The value must be made only of digits and dots (no sign or exponent) and lie within
        // lo..hi. On success it consumes the next argument by advancing i.
        auto number = [&] (double& target, double lo, double hi)
        {
            if (i + 1 >= args.size() || ! args[i + 1].containsOnly ("0123456789.")
                || args[i + 1].getDoubleValue() < lo || args[i + 1].getDoubleValue() > hi)
                return false;
            target = args[++i].getDoubleValue();
            return true;
        };

        if (a == "--seconds")
        {
            if (! number (seconds, 0.01, 600.0))
            {
                std::cerr << "vantrel-testsignal: error: --seconds takes a number from 0.01 to 600" << std::endl;
                return 2;
            }
        }
        else if (a == "--rate")
        {
            if (! number (rate, 8000.0, 384000.0))
            {
                std::cerr << "vantrel-testsignal: error: --rate takes a sample rate from 8000 to 384000" << std::endl;
                return 2;
            }
        }
        else if (a == "--mono")
            channels = 1;
        else if (a.startsWith ("-") || output.isNotEmpty())
        {
            std::cerr << "vantrel-testsignal: error: unexpected argument '" << a << "'\n" << usage << std::endl;
            return 2;
        }
        else
            output = a;
    }

    // Without an output path, the usage text goes to stderr with status 2.
    if (output.isEmpty())
    {
        std::cerr << usage << std::endl;
        return 2;
    }

    // A relative output path is taken from the current working directory.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (output);
    juce::String error;
    // Failures while writing exit with status 1, apart from status 2 for usage errors. The signal
    // is always written as 24-bit.
    if (! vantrel::tools::writeWavFile (file, vantrel::tools::makeDrumLoop (rate, seconds, channels), rate,
                                        vantrel::tools::SampleFormat::int24, error))
    {
        std::cerr << "vantrel-testsignal: error: " << error << std::endl;
        return 1;
    }

    std::cout << "wrote " << file.getFullPathName() << std::endl;
    return 0;
}
