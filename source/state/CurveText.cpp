#include "state/CurveText.h"

#include <cstdio>

namespace vantrel
{

juce::String formatCurveValue (float value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", (double) value);
    return text;
}

juce::StringArray splitAtSpaces (const juce::String& text)
{
    juce::StringArray items;
    if (text.isEmpty())
        return items;

    int start = 0;
    for (;;)
    {
        const int space = text.indexOfChar (start, ' ');
        if (space < 0)
        {
            items.add (text.substring (start));
            return items;
        }
        items.add (text.substring (start, space));
        start = space + 1;
    }
}

} // namespace vantrel
