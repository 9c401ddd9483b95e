#include "state/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vantrel
{
namespace
{
    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    // Where the run of digits that starts at i ends.
    size_t skipDigits (const std::string& s, size_t i) noexcept
    {
        while (i < s.size() && isDigit (s[i]))
            ++i;
        return i;
    }

    // True when s is a sign, digits with at most one point, and an exponent.
    bool isPlainNumber (const std::string& s) noexcept
    {
        size_t i = 0;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;

        const size_t integerEnd = skipDigits (s, i);
        size_t digits = integerEnd - i;
        i = integerEnd;
        if (i < s.size() && s[i] == '.')
        {
            const size_t fractionEnd = skipDigits (s, i + 1);
            digits += fractionEnd - (i + 1);
            i = fractionEnd;
        }
        if (digits == 0)
            return false;

        if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
        {
            ++i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-'))
                ++i;
            const size_t exponentEnd = skipDigits (s, i);
            if (exponentEnd == i)
                return false;
            i = exponentEnd;
        }
        return i == s.size();
    }
} // namespace

std::optional<double> parseNumber (const juce::String& text)
{
    const auto s = text.toStdString();
    if (! isPlainNumber (s))
        return std::nullopt;

    // from_chars reads the C locale's format, correctly rounded; it takes no '+'.
    const size_t start = s[0] == '+' ? 1 : 0;
    double value = 0.0;
    const auto [end, status] = std::from_chars (s.data() + start, s.data() + s.size(), value);
    if (status != std::errc() || end != s.data() + s.size() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

} // namespace vantrel
