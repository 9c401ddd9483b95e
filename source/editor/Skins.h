#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantrel
{

/** The six skins: each gives the editor one accent colour. */
struct Skin
{
    /** Skin names by index: "Yellow", "Cyan", "White", "Red", "Green", "Purple". */
    static const juce::StringArray names;

    /** The accent of skin i (clamped to the list). */
    static juce::Colour accentOf (int index);
};

/** The process-wide skin index that every editor of every instance shares.
    Read once from the skin file on first use. Message thread. */
int& skinIndex();

/** The file that holds the chosen skin: "skin" beside the user preset folder. */
juce::File skinFile();

/** Reads a skin file's text as atoi does (leading white space, a sign, then
    digits; 0 when there are none) and clamps it to the skins' index range. */
int parseSkinText (const juce::String& text);

/** Makes skin k current and writes it to the skin file (its folder is created
    when missing). A file that cannot be written is not reported. */
void chooseSkin (int k);

} // namespace vantrel
