#pragma once

#include "common/WavFileOutput.h"
#include "common/ParameterText.h"

#include <vector>

namespace vantrel::tools
{

/** What vantrel-render was asked to do. */
struct RenderOptions
{
    juce::File input, output;
    juce::File stateFile;
    juce::String presetName;
    std::vector<ParameterSetting> settings;
    int blockSize = 512;
    double maxTailSeconds = 10.0;
    double bpm = 120.0;            ///< the tempo sync plays at (the file has none)
    bool compensateLatency = true;
    SampleFormat format = SampleFormat::int24;
    bool listPresets = false;
    juce::String savePresetName;
    bool showHelp = false;
    bool showVersion = false;
    bool quiet = false;
};

/** Parses the command line (without the program name). On error returns false
    with a one-line message. */
bool parseRenderOptions (const juce::StringArray& args, RenderOptions& options, juce::String& error);

/** The --help text. */
juce::String renderHelpText();

} // namespace vantrel::tools
