#pragma once

#include "editor/BandValueText.h"
#include "editor/CurveOperations.h"
#include "editor/CurvePages.h"
#include "processor/VantrelProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>
#include <vector>
#include <utility>

namespace vantrel
{

/** The band curve editor: one curve of one slot (Delay, Pan, Level or Decay) drawn as 16
    bars, lowest band on the left, with each band's state in a header strip
    above and its centre frequency below. Behind the bars runs a wave of the
    recent input level; while the mouse is over the view a read-out names the
    band under it, its centre frequency and its value.

    Drawing: Pencil sets the bands the mouse passes over, Line lays one straight
    line from the drag start to the mouse over the curve as it was, Curve pulls
    a soft bump of bands toward the mouse (and keeps pulling while held still).
    Shift keeps Pencil and Line strokes at the starting height. A click in the
    header cycles a band Normal -> Bypass -> Locked; a right-click opens the
    band's menu; values can be typed into a small entry box. Locked bands are
    never written.

    Every write is one atomic store into the processor's curve set, so the audio
    follows the stroke as it is drawn. The view keeps no curve data of its own:
    it repaints from the processor every 33 ms. Message thread only. */
class BandView : public juce::Component, public juce::Timer, public juce::TooltipClient,
                 private juce::FocusChangeListener
{
public:
    explicit BandView (VantrelProcessor& processor);
    ~BandView() override;

    /** Which curve is shown and edited: 0 Delay, 1 Pan, 2 Level, 3 Decay (see curvePages). */
    int page = 0;
    /** The drawing tool: 0 Pencil, 1 Line, 2 Curve. */
    int tool = 0;
    /** The slot shown and edited, 0..7. */
    int slot = 0;
    /** Draw the input level wave behind the bars. */
    bool showWave = true;
    /** With sync on, Pencil and Line strokes drawn without Shift land on the
        note grid lines of the Delay page. */
    bool snapToGrid = false;
    /** The band under the mouse, -1 when none; highlights its bar and shows the read-out. */
    int hoverBand = -1;

    /** The bar colour of a page: its own fixed colour for Pan, Level and
        Decay, the current skin's accent for Delay. */
    static juce::Colour accent (int curveKind);

    /** Where things are for a given size. The plot is the area of the bars. */
    struct Geometry
    {
        static constexpr float plotLeft = 8.0f;
        static constexpr float plotTop = 30.0f;

        float pw = 0.0f; ///< plot width
        float ph = 0.0f; ///< plot height
        float cw = 0.0f; ///< column width, one sixteenth of the plot
        float bw = 0.0f; ///< bar width

        float plotBottom() const noexcept { return plotTop + ph; }
        float plotRight() const noexcept { return plotLeft + pw; }
        float panCentre() const noexcept { return plotTop + ph * 0.5f; }
        float barLeft (int band) const noexcept { return plotLeft + (float) band * cw + 3.0f; }

        /** The band whose column holds x; positions beside the plot give band 0 or 15. */
        int columnAt (float x) const noexcept;
        /** The curve value at height y: 1 at the plot top, 0 at its bottom. */
        float valueAt (float y) const noexcept;
    };

    /** The Delay value at which a band's echo reaches the longest echo the
        delay lines hold: bands beyond it play at that length. Nothing on the
        Pan page, in tonal mode, before the lines are prepared, or when every
        value is within reach. */
    std::optional<float> echoLimitValue() const;

    static Geometry geometryFor (int width, int height) noexcept;
    Geometry geometry() const noexcept { return geometryFor (getWidth(), getHeight()); }

    /** The read-out for the hovered band, e.g. "Band 10  1.2 kHz  300 ms", or
        with sync "Band 10  1.2 kHz  375 ms  1/8."; empty when no band is hovered. */
    juce::String readout() const;

    /** Where the read-out of this text is drawn, its backing included: at
        the top right of the plot, as wide as the text needs. */
    juce::Rectangle<float> readoutArea (const juce::String& shown) const;

    /** How curve values become echo times now: the processor's scale, warp,
        sync, feel and tempo. */
    EchoTime echoTime() const noexcept;

    /** The Delay values of the note grid that sync draws: every quarter of the
        synced note (coarser when the lines would crowd), mirrored with a
        negative scale; empty without sync, in tonal mode or at scale 0. */
    std::vector<float> gridValues() const;

    /** The label printed under a band's bar: its centre frequency, as the read-out names it. */
    static const juce::String& frequencyLabel (int band);
    /** A band's centre frequency, the geometric mean of its edges ("25 Hz" ... "773 Hz", "1.2 kHz" ... "15.5 kHz"). */
    static const juce::String& centreLabel (int band);

    /** Writes a straight line of values between two points: every band from
        a's column to b's, from a's height to b's. */
    void segment (juce::Point<float> a, juce::Point<float> b);
    /** One Curve step: moves the bands toward the height of the last mouse
        position, the nearest most, by the given fraction of their distance. */
    void applyPull (float amount);

    /** The band's context menu: its value as a header, then "Set value...",
        "Set all bands..." and "Copy this value to all bands". */
    juce::PopupMenu menuFor (int band);
    /** Shows the band's menu at the mouse, asynchronously. */
    void showMenu (int band);
    /** Stores the band's value into every band that is not locked. */
    void copyValueToAll (int band);
    /** Shows the entry box over the band (or over the plot's middle when it
        sets all bands), holding the band's value without its unit. */
    void openEntry (int band, bool all);

    /** The value entry box, a hidden child until openEntry shows it with the
        keyboard focus (the panel passes the focus on to it while it is open).
        Return applies its text; Escape, a click elsewhere in the view or a
        click on another control closes it. Text that is not a value keeps it
        open with the text selected and the reason shown under it. Return and
        Escape go no further. */
    juce::TextEditor& entryBox() noexcept { return entry; }
    /** The line under the entry box that says why typed text was refused;
        shown only then, until the text is changed or the box closes. */
    juce::Label& entryProblem() noexcept { return problem; }

    /** The tooltip of the header strip when the mouse is over it; none over the plot. */
    juce::String getTooltip() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** Every 33 ms: one Curve pull while a Curve drag is held, then a repaint. */
    void timerCallback() override;

private:
    using Values = std::array<float, CurveSet::numBands>;

    CurveKind kind() const noexcept { return curvePage (page).kind; }
    int shownSlot() const noexcept { return juce::jlimit (0, CurveSet::numSlots - 1, slot); }
    bool tonal() const noexcept;
    bool isLocked (int band) const noexcept;
    float valueOf (int band) const noexcept;
    /** Stores one value as it is, unless the band is locked. */
    void store (int band, float value) noexcept;
    /** Quantises and stores one value, unless the band is locked. */
    void write (int band, float value) noexcept { store (band, quantiseCurveValue (value)); }
    /** The grid value nearest to v while snapping applies, else v. */
    float snapped (float v) const;
    /** The line segment() draws: puts its raw values into the bands it spans
        and returns the first and last of them. */
    std::pair<int, int> lineInto (juce::Point<float> a, juce::Point<float> b, Values& values) const noexcept;
    /** With Morph above 0, the morphed curve of the shown kind: what plays. */
    std::optional<Values> playingCurve() const noexcept;
    void drawPlayingCurve (juce::Graphics& g, const Geometry& geo, const Values& values);
    /** The echo limit as a line across the plot, named with its length. */
    void drawEchoLimit (juce::Graphics& g, const Geometry& geo, float limit);
    void applyEntry();
    void closeEntry();
    /** Shows why the typed text was refused under the entry box, with the text selected. */
    void showEntryProblem (const juce::String& reason);
    void globalFocusChanged (juce::Component* focusedComponent) override;

    VantrelProcessor& processor;
    const std::atomic<float>& tonalParameter;
    const std::atomic<float>& morphParameter;
    bool shiftHeld = false; // during the current stroke

    juce::Point<float> dragStart, lastPos;
    bool dragging = false;
    Values dragSnapshot {};

    juce::TextEditor entry;
    juce::Label problem;
    int entryBand = -1;
    bool entryAll = false;

    juce::Path wave, outline; // reused every frame, so painting does not allocate for them

    // Everything a paint shows; the timer repaints only when it changes.
    struct Frame
    {
        int width = -1, height = -1, page = 0, slot = 0, hoverBand = -1;
        bool showWave = false, tonal = false;
        juce::uint32 accent = 0;
        bool morphing = false;
        std::array<float, 8> grid {}; // the first grid values, which follow scale, sync and feel
        int gridLines = 0;
        float limit = -1.0f;          // the echo limit's value, -1 when none
        juce::String echoText;        // the hovered band's read-out, which follows the tempo
        std::array<float, CurveSet::numBands> playing {}; // the morphed curve while morphing
        std::array<float, CurveSet::numBands> values {};
        std::array<int, CurveSet::numBands> states {};
        std::array<float, VantrelProcessor::numInputPeaks> levels {};

        bool operator== (const Frame& other) const noexcept
        {
            return width == other.width && height == other.height && page == other.page && slot == other.slot
                   && hoverBand == other.hoverBand && showWave == other.showWave && tonal == other.tonal
                   && accent == other.accent && morphing == other.morphing && playing == other.playing
                   && grid == other.grid && gridLines == other.gridLines && limit == other.limit
                   && echoText == other.echoText
                   && values == other.values && states == other.states
                   && levels == other.levels;
        }
        bool operator!= (const Frame& other) const noexcept { return ! (*this == other); }
    };
    Frame currentFrame() const noexcept;
    Frame shownFrame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BandView)
};

} // namespace vantrel
