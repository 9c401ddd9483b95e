#pragma once

#include "state/CurveSet.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace vantrel
{

/** One page of the band view: the curve kind it shows and edits, and what sets
    it apart in the editor. The view, its band menu, the options menu and the
    panel's page buttons all read this table instead of asking which page it is.
    The page index is the kind's own number: 0 Delay, 1 Pan, 2 Level, 3 Decay. */
struct CurvePage
{
    CurveKind kind;
    const char* name;    ///< the page button's text: "Delay", "Pan", "Level", "Decay"
    const char* tooltip; ///< the page button's tooltip
    /** The bar colour; a transparent one means the current skin's accent (Delay). */
    juce::uint32 fixedAccent;
    /** Bars grow up and down from the middle line (Pan) instead of up from the bottom. */
    bool fromCentre;
};

/** The pages, in the order of their buttons. */
inline constexpr std::array<CurvePage, CurveSet::numKinds> curvePages { {
    { CurveKind::Delay, "Delay", "Delay: draw each band's echo time", 0x00000000, false },
    // Sky blue, mint and pink: each more than 40 CIELAB units from every
    // skin's accent and from one another, so no skin makes a page look like
    // another, and all light enough to read on the panel.
    { CurveKind::Pan, "Pan", "Pan: draw each band's place in the stereo field", 0xFF4DA3FF, true },
    { CurveKind::Level, "Level", "Level: draw each band's echo level, 0 dB at the top down to -48 dB, silent at 0",
      0xFF4FE0A6, false },
    { CurveKind::Decay, "Decay",
      "Decay: draw each band's share of the Feedback; a band drawn lower dies away sooner", 0xFFFF6FB5, false },
} };

/** The page of an index, held to the table (an unknown index shows Delay). */
inline const CurvePage& curvePage (int page) noexcept
{
    return curvePages[(size_t) (page >= 0 && page < (int) curvePages.size() ? page : 0)];
}

} // namespace vantrel
