#pragma once

#include "editor/VantrelEditor.h"

#include <memory>

namespace vantrel::tools
{

/** What an editor picture shows. */
struct EditorSceneOptions
{
    int width = 960;            ///< window width; the height follows at 1.6
    juce::File stateFile;       ///< a host state block or preset document, or none
    juce::String presetName;    ///< a factory or user preset to load, or none
    int skin = -1;              ///< skin index, or -1 for the user's skin
    int page = 0;               ///< 0 Delay, 1 Pan, 2 Level, 3 Decay
    int slot = 0;               ///< 0..7
    int hoverBand = -1;         ///< band shown as hovered, or -1
    double waveSeconds = 0.0;   ///< seconds of drum loop to process first, filling the level wave
    juce::StringArray settings; ///< "id=value" parameter settings applied after the state and preset
    int entryBand = -1;         ///< band whose value entry box is shown open, or -1
};

/** A processor with its editor open (without a window), set up as the options
    say. */
struct EditorScene
{
    std::unique_ptr<VantrelProcessor> processor;
    std::unique_ptr<VantrelEditor> editor;

    /** Builds the scene; on error (a bad file, preset or setting) returns
        nullptr with a one-line message. */
    static std::unique_ptr<EditorScene> create (const EditorSceneOptions& options, juce::String& error);

    /** Paints the whole editor into an image of the window's size. */
    juce::Image paint() const;
};

} // namespace vantrel::tools
