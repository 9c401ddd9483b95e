#include "state/CurveText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vantrel
{

juce::String formatCurveValue (float value)
{
    // The fewest significant digits that read back as the same float. The
    // shortest round-trip form gives the count at once; nine digits always
    // read back exactly, so the search ends there at the latest.
    char shortest[32] {};
    const auto end = std::to_chars (shortest, shortest + sizeof (shortest) - 1, value, std::chars_format::scientific).ptr;
    int digits = 0;
    for (const char* c = shortest; c < end && *c != 'e'; ++c)
        digits += (*c >= '0' && *c <= '9') ? 1 : 0;

    char text[32] {};
    for (digits = juce::jlimit (1, 9, digits); digits <= 9; ++digits)
    {
        std::snprintf (text, sizeof (text), "%.*g", digits, (double) value);
        if (parseCurveValue (text) == value)
            break;
    }
    return text;
}

float parseCurveValue (const juce::String& item)
{
    // Limited in double precision, so no reading can overflow a float; NaN
    // would pass every limit and reads as 0.
    const double value = readStoredNumber (item);
    return std::isnan (value) ? 0.0f : (float) juce::jlimit (0.0, 1.0, value);
}

double readStoredNumber (const juce::String& text, bool* limited)
{
    if (limited != nullptr)
        *limited = false;

    // Find the exponent's digits by the framework's own syntax: white space, a
    // sign, digits with at most one point, then 'e' or 'E', a sign and digits.
    auto p = text.getCharPointer();
    int index = 0;
    const auto next = [&p, &index] { ++p; ++index; };
    while (p.isWhitespace())
        next();
    if (*p == '+' || *p == '-')
        next();
    bool point = false;
    while (p.isDigit() || (*p == '.' && ! point))
    {
        point = point || *p == '.';
        next();
    }
    if (*p != 'e' && *p != 'E')
        return text.getDoubleValue();
    next();
    if (*p == '+' || *p == '-')
        next();
    while (*p == '0')
        next();

    const int digitsStart = index;
    int digits = 0;
    while (p.isDigit())
    {
        next();
        ++digits;
    }
    if (digits <= 5)
        return text.getDoubleValue();

    if (limited != nullptr)
        *limited = true;
    return (text.substring (0, digitsStart) + "99999").getDoubleValue();
}

juce::StringArray firstItems (const juce::String& text, int maxItems)
{
    juce::StringArray items;
    if (text.isEmpty() || maxItems <= 0)
        return items;

    auto start = text.getCharPointer();
    for (auto p = start;; ++p)
    {
        const auto c = *p;
        if (c == 0 || c == ' ')
        {
            items.add (juce::String (start, p));
            if (c == 0 || items.size() >= maxItems)
                return items;
            start = p + 1;
        }
    }
}

} // namespace vantrel
