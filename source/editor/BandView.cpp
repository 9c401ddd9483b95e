#include "editor/BandView.h"

#include "dsp/Bands.h"
#include "editor/Skins.h"
#include "state/ValueText.h"

#include <cmath>

namespace vantrel
{
namespace
{
    // The band view's own colours.
    const juce::Colour panel { 0xFF1B1E26 }; // background
    const juce::Colour grid { 0xFF2A2F3A };  // grid lines
    const juce::Colour dim { 0xFF5B6170 };   // bypassed bars and state marks
    const juce::Colour label { 0xFF959BAA }; // frequency labels: 6:1 against the background
    const juce::Colour text { 0xFFC9CCD6 };  // read-out, wave and the playing curve's outline
    const juce::Colour lockTextColour { 0xFFFFFFFF }; // "LOCK" on its dim box: 6.2:1
    const juce::Colour limitColour { 0xFFFF5C5C }; // the echo limit: the caution colour of the panel

    constexpr juce::uint8 barAlpha = 217;      // 85 % of full opacity; the hovered bar is opaque
    constexpr juce::uint8 stateBoxAlpha = 0xCC;
    constexpr juce::uint8 waveAlpha = 0x30;    // reads behind the bars without hiding them
    constexpr juce::uint8 morphAlpha = 0xE6;
    constexpr juce::uint8 bypassAlpha = 0x80;

    constexpr float readoutFontHeight = 12.0f;
    constexpr float readoutPadding = 6.0f; // between the read-out's text and the edges of its backing

    constexpr int numBandsShown = CurveSet::numBands;
    constexpr int numPeaks = VantrelProcessor::numInputPeaks;
    static_assert ((numPeaks & (numPeaks - 1)) == 0, "the peak ring is indexed with a mask");

    // Curve tool: a Gaussian over the band index with a deviation of 1.6 bands.
    constexpr float pullSpread = 2.0f * 1.6f * 1.6f;

    // Entry box size.
    constexpr int entryWidth = 84;
    constexpr int entryHeight = 24;
    constexpr int entryTop = 48;

    int clampBand (int band) noexcept
    {
        return juce::jlimit (0, numBandsShown - 1, band);
    }

} // namespace

//==============================================================================
int BandView::Geometry::columnAt (float x) const noexcept
{
    const float column = (x - plotLeft) / cw;

    // Also catches a zero-width plot, where the division gives NaN or infinity.
    if (! (column >= 0.0f))
        return 0;
    if (column >= (float) numBandsShown)
        return numBandsShown - 1;
    return (int) column;
}

float BandView::Geometry::valueAt (float y) const noexcept
{
    const float value = (plotTop + ph - y) / ph;

    if (! (value >= 0.0f))
        return 0.0f;
    return std::min (value, 1.0f);
}

BandView::Geometry BandView::geometryFor (int width, int height) noexcept
{
    Geometry geo;
    geo.pw = (float) std::max (width - 16, 0);
    // The bounds less 8 on every side, 22 for the header strip and 14 for the
    // frequency labels, each step stopping at 0.
    geo.ph = (float) std::max (std::max (std::max (height - 16, 0) - 22, 0) - 14, 0);
    geo.cw = geo.pw * 0.0625f;
    geo.bw = std::max (geo.cw - 6.0f, 0.0f);
    return geo;
}

//==============================================================================
BandView::BandView (VantrelProcessor& p)
    : processor (p)
    , tonalParameter (*p.parameters.getRawParameterValue ("tonal"))
    , morphParameter (*p.parameters.getRawParameterValue ("morph"))
{
    setTitle ("Band curves");
    setDescription ("Draw each band's delay, pan, level or decay; click a band's header to bypass or lock it; "
                    "right-click a band for its menu");

    entry.setTitle ("Band value");
    entry.setJustification (juce::Justification::centred);
    entry.setColour (juce::TextEditor::backgroundColourId, panel.darker (0.4f));
    entry.setColour (juce::TextEditor::textColourId, text);
    entry.setColour (juce::TextEditor::outlineColourId, grid);
    entry.setSelectAllWhenFocused (true);
    entry.onReturnKey = [this] { applyEntry(); };
    entry.onEscapeKey = [this] { closeEntry(); };
    entry.onTextChange = [this] { problem.setVisible (false); };
    addChildComponent (entry);

    problem.setTitle ("Band value problem");
    problem.setFont (juce::Font (12.0f));
    problem.setJustificationType (juce::Justification::centred);
    problem.setColour (juce::Label::backgroundColourId, panel.darker (0.4f));
    problem.setColour (juce::Label::textColourId, text);
    problem.setColour (juce::Label::outlineColourId, grid);
    problem.setInterceptsMouseClicks (false, false);
    addChildComponent (problem);
    juce::Desktop::getInstance().addFocusChangeListener (this);

    startTimer (33);
}

BandView::~BandView()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    stopTimer();
}

juce::Colour BandView::accent (int curveKind)
{
    const auto fixed = curvePage (curveKind).fixedAccent;
    return fixed != 0 ? juce::Colour (fixed) : Skin::accentOf (skinIndex());
}

bool BandView::tonal() const noexcept
{
    return tonalParameter.load() > 0.5f;
}

bool BandView::isLocked (int band) const noexcept
{
    return processor.curves.getBandState (band) == BandState::Locked;
}

float BandView::valueOf (int band) const noexcept
{
    return processor.curves.get (shownSlot(), kind(), band);
}

void BandView::store (int band, float value) noexcept
{
    if (! isLocked (band))
        processor.curves.set (shownSlot(), kind(), band, value);
}

//==============================================================================
const juce::String& BandView::frequencyLabel (int band)
{
    // Each bar is named by the frequency the read-out gives for it.
    return centreLabel (band);
}

const juce::String& BandView::centreLabel (int band)
{
    // The geometric mean of the band's edges.
    static const auto labels = []
    {
        std::array<juce::String, numBandsShown> t;
        for (int b = 0; b < numBandsShown; ++b)
            t[(size_t) b] = frequencyText (std::sqrt (bandEdge (b) * bandEdge (b + 1)));
        return t;
    }();
    return labels[(size_t) clampBand (band)];
}

juce::String BandView::readout() const
{
    if (hoverBand < 0)
        return {};

    const int band = clampBand (hoverBand);
    return "Band " + juce::String (band + 1) + "  " + centreLabel (band) + "  "
           + bandValueText (page, tonal(), valueOf (band), echoTime(), processor.longestEcho());
}

EchoTime BandView::echoTime() const noexcept
{
    const auto raw = [this] (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); };
    EchoTime time;
    time.scale = raw ("scale") / 100.0f;
    time.warp = raw ("warp") > 0.5f;
    time.sync = (int) raw ("sync");
    time.feel = (int) raw ("syncFeel");
    time.bpm = processor.tempoInForce();
    return time;
}

std::vector<float> BandView::gridValues() const
{
    const auto time = echoTime();
    const float reach = std::abs (time.scale); // the echo of a full bar, in synced notes
    if (time.sync <= 0 || tonal() || page != 0 || ! (reach > 0.0f))
        return {};

    // A line every quarter note of the synced value, twice as far apart until
    // they are at least 8 pixels apart.
    float spacing = 0.25f / reach;
    const float ph = geometry().ph;
    while (spacing * ph < 8.0f && spacing < 1.0f)
        spacing *= 2.0f;

    std::vector<float> values;
    for (int k = 1; (float) k * spacing <= 1.0f + 1.0e-6f; ++k)
        values.push_back (time.scale >= 0.0f ? (float) k * spacing : 1.0f - (float) k * spacing);
    return values;
}

float BandView::snapped (float v) const
{
    if (! snapToGrid || shiftHeld)
        return v;

    const auto grid = gridValues();
    if (grid.empty())
        return v;

    const float start = echoTime().scale >= 0.0f ? 0.0f : 1.0f; // the zero echo
    float best = start;
    for (const float g : grid)
        if (std::abs (g - v) < std::abs (best - v))
            best = g;
    return best;
}

//==============================================================================
void BandView::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    const float bottom = geo.plotBottom();

    g.setColour (panel);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 6.0f);

    if (showWave)
    {
        // Oldest peak on the left: the next slot to be written is the oldest.
        const int oldest = processor.inputPeakIndex.load();
        wave.clear();
        wave.startNewSubPath (Geometry::plotLeft, bottom);
        for (int i = 0; i < numPeaks; ++i)
        {
            const float level = processor.inputPeaks[(size_t) ((oldest + i) & (numPeaks - 1))].load();
            wave.lineTo ((float) i * geo.pw / (float) (numPeaks - 1) + Geometry::plotLeft,
                         bottom - std::min (level, 1.0f) * geo.ph * 0.9f);
        }
        wave.lineTo (geo.plotRight(), bottom);
        wave.closeSubPath();

        g.setColour (text.withAlpha (waveAlpha));
        g.fillPath (wave);
    }

    if (geo.plotRight() > Geometry::plotLeft)
    {
        // With sync the lines mark the note grid; otherwise the quarters of the range.
        const auto notes = gridValues();
        g.setColour (notes.empty() ? grid : grid.brighter (0.5f));
        if (notes.empty())
            for (const float fraction : { 0.25f, 0.5f, 0.75f })
                g.drawHorizontalLine ((int) (Geometry::plotTop + geo.ph * fraction), Geometry::plotLeft, geo.plotRight());
        for (const float value : notes)
            g.drawHorizontalLine ((int) (bottom - value * geo.ph), Geometry::plotLeft, geo.plotRight());
    }

    g.setFont (10.0f);
    const auto barAccent = accent (page).withAlpha ((juce::uint8) 0xFF);
    const auto shownKind = kind();
    const int s = shownSlot();
    static const juce::String lockText ("LOCK");
    const auto limit = echoLimitValue();
    const bool mirrored = limit.has_value() && echoTime().scale < 0.0f;

    for (int b = 0; b < numBandsShown; ++b)
    {
        const float v = processor.curves.get (s, shownKind, b);
        const auto state = processor.curves.getBandState (b);
        const float x = geo.barLeft (b);

        if (state == BandState::Bypass)
            g.setColour (dim.withAlpha (bypassAlpha));
        else
            g.setColour (b == hoverBand ? barAccent : barAccent.withAlpha (barAlpha));

        if (! curvePage (page).fromCentre)
        {
            // Beyond the echo limit a band plays at the limit: its bar is
            // drawn to the limit, and the value drawn shows as an outline.
            const bool beyond = limit.has_value() && (mirrored ? v < *limit : v > *limit);
            const float played = beyond ? *limit : v;
            const float top = bottom - std::max (played * geo.ph, 2.0f);
            g.fillRoundedRectangle (x, top, geo.bw, std::max (bottom - top, 0.0f), 2.0f);
            if (beyond)
            {
                const float drawn = bottom - v * geo.ph;
                g.drawRoundedRectangle (x + 0.5f, std::min (drawn, top), geo.bw - 1.0f, std::abs (drawn - top), 2.0f,
                                        1.0f);
            }
        }
        else if (curvePage (page).fromCentre)
        {
            // Pan bars grow from the centre line: up toward the left, down toward the right.
            const float y = bottom - v * geo.ph;
            const float centre = geo.panCentre();
            g.fillRoundedRectangle (x, std::min (y, centre), geo.bw, std::max (std::abs (y - centre), 2.0f), 2.0f);
        }

        const juce::Rectangle<float> box (x, 10.0f, geo.bw, 14.0f);
        if (state == BandState::Normal)
        {
            g.setColour (barAccent.withAlpha (stateBoxAlpha));
            g.fillRoundedRectangle (box, 3.0f);
        }
        else if (state == BandState::Bypass)
        {
            g.setColour (dim);
            g.drawRoundedRectangle (box, 3.0f, 1.0f);
        }
        else
        {
            g.setColour (dim);
            g.fillRoundedRectangle (box, 3.0f);
            g.setColour (lockTextColour);
            g.drawText (lockText, box, juce::Justification::centred, true);
        }

        g.setColour (label);
        g.drawText (frequencyLabel (b), juce::Rectangle<float> (x, bottom + 1.0f, geo.bw, 12.0f),
                    juce::Justification::centred, true);
    }

    if (shownKind == CurveKind::Pan && geo.ph > 24.0f)
    {
        // Which way is which: bars up pan left, bars down pan right. In the
        // margin beside the plot's top and bottom, clear of the bars.
        g.setColour (text);
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText ("L", juce::Rectangle<float> (0.0f, Geometry::plotTop, Geometry::plotLeft, 12.0f),
                    juce::Justification::centred, false);
        g.drawText ("R", juce::Rectangle<float> (0.0f, bottom - 12.0f, Geometry::plotLeft, 12.0f),
                    juce::Justification::centred, false);
    }

    if (limit.has_value())
        drawEchoLimit (g, geo, *limit);

    if (const auto playing = playingCurve())
        drawPlayingCurve (g, geo, *playing);

    if (hoverBand >= 0)
    {
        // On its own backing, so it reads the same over tall bars in every skin.
        const auto shown = readout();
        const auto area = readoutArea (shown);
        g.setColour (panel);
        g.fillRoundedRectangle (area, 3.0f);
        g.setColour (grid);
        g.drawRoundedRectangle (area.reduced (0.5f), 3.0f, 1.0f);
        g.setColour (text);
        g.setFont (juce::Font (readoutFontHeight)); // the font readoutArea measures with
        g.drawText (shown, area.reduced (readoutPadding, 0.0f), juce::Justification::centredRight, true);
    }
}

juce::Rectangle<float> BandView::readoutArea (const juce::String& shown) const
{
    const auto geo = geometry();
    const float textWidth = juce::Font (readoutFontHeight).getStringWidthFloat (shown);
    const float width = std::min (std::ceil (textWidth) + 2.0f * readoutPadding, geo.pw);
    return { Geometry::plotLeft + geo.pw - width, 31.0f, width, 18.0f };
}

juce::String BandView::getTooltip()
{
    if (getMouseXYRelative().y < (int) Geometry::plotTop)
        return "Click a band's box to bypass it, lock it against edits, or turn it back on";
    return {};
}

std::optional<float> BandView::echoLimitValue() const
{
    const double capacity = processor.longestEcho();
    if (page != 0 || tonal() || ! (capacity > 0.0))
        return std::nullopt;

    const auto time = echoTime();
    bool clamped = false;
    const auto value = time.curveValueFor (capacity, &clamped);
    if (! value.has_value() || clamped || *value >= 1.0f || *value <= 0.0f)
        return std::nullopt;
    return value;
}

void BandView::drawEchoLimit (juce::Graphics& g, const Geometry& geo, float limit)
{
    const float y = std::round (geo.plotBottom() - limit * geo.ph) + 0.5f;
    const float dashes[] = { 6.0f, 3.0f };
    g.setColour (limitColour);
    g.drawDashedLine (juce::Line<float> (Geometry::plotLeft, y, geo.plotRight(), y), dashes, 2, 1.0f);

    // Its name at the left end, on a backing so it reads over the bars.
    const auto name = "echo limit " + juce::String (processor.longestEcho(), 2) + " s";
    g.setFont (10.0f);
    const float w = std::ceil (g.getCurrentFont().getStringWidthFloat (name)) + 8.0f;
    const juce::Rectangle<float> box (Geometry::plotLeft + 2.0f, std::max (y - 14.0f, Geometry::plotTop), w, 13.0f);
    g.setColour (panel);
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (limitColour);
    g.drawText (name, box, juce::Justification::centred, false);
}

std::optional<BandView::Values> BandView::playingCurve() const noexcept
{
    const float morph = morphParameter.load();
    if (! (morph > 0.0f))
        return std::nullopt;

    CurveSet::Morphed all {};
    processor.curves.evaluateMorph (morph, all);
    return all[(size_t) kind()];
}

void BandView::drawPlayingCurve (juce::Graphics& g, const Geometry& geo, const Values& values)
{
    // The curve that plays, morphed between the slots, as a stepped outline over
    // the bars of the edited slot: one level across each band's column.
    outline.clear();
    for (int b = 0; b < numBandsShown; ++b)
    {
        const float y = geo.plotBottom() - values[(size_t) b] * geo.ph;
        const float left = Geometry::plotLeft + (float) b * geo.cw;
        if (b == 0)
            outline.startNewSubPath (left, y);
        else
            outline.lineTo (left, y);
        outline.lineTo (left + geo.cw, y);
    }

    g.setColour (panel.withAlpha ((juce::uint8) 0xB0));
    g.strokePath (outline, juce::PathStrokeType (4.0f));
    g.setColour (text.withAlpha (morphAlpha));
    g.strokePath (outline, juce::PathStrokeType (1.5f));

    // Its legend at the plot's bottom left, on a backing so it reads over the
    // bars: a piece of the line and what it shows.
    const auto name = "what plays at Morph " + juce::String (morphParameter.load(), 2) + " %";
    g.setFont (juce::Font (10.0f));
    const float sample = 16.0f;
    const float w = std::ceil (g.getCurrentFont().getStringWidthFloat (name)) + sample + 14.0f;
    const juce::Rectangle<float> box (Geometry::plotLeft + 2.0f, geo.plotBottom() - 15.0f, w, 13.0f);
    g.setColour (panel);
    g.fillRoundedRectangle (box, 2.0f);
    g.setColour (text.withAlpha (morphAlpha));
    g.drawLine (box.getX() + 4.0f, box.getCentreY(), box.getX() + 4.0f + sample, box.getCentreY(), 1.5f);
    g.setColour (text);
    g.drawText (name, box.withTrimmedLeft (sample + 8.0f), juce::Justification::centredLeft, false);
}

BandView::Frame BandView::currentFrame() const noexcept
{
    Frame frame;
    frame.width = getWidth();
    frame.height = getHeight();
    frame.page = page;
    frame.slot = shownSlot();
    frame.hoverBand = hoverBand;
    frame.showWave = showWave;
    frame.tonal = tonal() && hoverBand >= 0;
    frame.accent = accent (page).getARGB();
    if (const auto curve = playingCurve())
    {
        frame.morphing = true;
        frame.playing = *curve;
    }

    frame.limit = echoLimitValue().value_or (-1.0f);
    const auto notes = gridValues();
    frame.gridLines = (int) notes.size();
    for (size_t i = 0; i < std::min (notes.size(), frame.grid.size()); ++i)
        frame.grid[i] = notes[i];
    if (hoverBand >= 0)
        frame.echoText = readout();

    for (int b = 0; b < CurveSet::numBands; ++b)
    {
        frame.values[(size_t) b] = valueOf (b);
        frame.states[(size_t) b] = (int) processor.curves.getBandState (b);
    }

    if (showWave)
    {
        const int oldest = processor.inputPeakIndex.load();
        for (int i = 0; i < numPeaks; ++i)
            frame.levels[(size_t) i] = processor.inputPeaks[(size_t) ((oldest + i) & (numPeaks - 1))].load();
    }
    return frame;
}

void BandView::timerCallback()
{
    if (dragging && tool == 2)
        applyPull (0.12f);

    // Repaint only when something shown has changed: an open editor over a
    // quiet plug-in then costs next to nothing, while drawing, playing audio
    // and every change from elsewhere (automation, presets, undo, another
    // editor) still show within one tick.
    auto frame = currentFrame();
    if (frame != shownFrame)
    {
        shownFrame = frame;
        repaint();
    }
}

//==============================================================================
void BandView::mouseMove (const juce::MouseEvent& e)
{
    hoverBand = geometry().columnAt (e.position.x);
}

void BandView::mouseExit (const juce::MouseEvent&)
{
    hoverBand = -1;
}

void BandView::mouseDown (const juce::MouseEvent& e)
{
    const int band = geometry().columnAt (e.position.x);

    // A click in the view puts an open entry box away unread, as a click on
    // any other control does.
    if (entry.isVisible())
        closeEntry();

    if (e.mods.isPopupMenu())
    {
        showMenu (band);
        return;
    }

    if (e.position.y < Geometry::plotTop)
    {
        // Header strip: Normal -> Bypass -> Locked -> Normal.
        const auto state = (int) processor.curves.getBandState (band);
        processor.curves.setBandState (band, (BandState) ((state + 1) % 3));
        repaint();
        return;
    }

    dragging = true;
    shiftHeld = e.mods.isShiftDown();
    dragStart = lastPos = e.position;
    for (int i = 0; i < numBandsShown; ++i)
        dragSnapshot[(size_t) i] = valueOf (i);

    if (tool == 2)
        applyPull (0.5f);
    else
        segment (e.position, e.position);

    repaint();
}

void BandView::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    auto p = e.position;
    shiftHeld = e.mods.isShiftDown();
    if (shiftHeld && tool != 2)
        p.y = dragStart.y;

    if (tool == 1)
    {
        // One line from the drag start over the curve as it was when the drag
        // began. Bands outside the line get their old values back exactly, and
        // each band is stored once, so the audio never sees a band jump back
        // and forth within one mouse event.
        Values next = dragSnapshot;
        const auto [first, last] = lineInto (dragStart, p, next);
        for (int i = 0; i < numBandsShown; ++i)
        {
            if (i >= first && i <= last)
                write (i, snapped (next[(size_t) i]));
            else
                store (i, dragSnapshot[(size_t) i]);
        }
    }
    else if (tool != 2)
    {
        // Pencil: join the previous point to this one, so fast strokes leave no gaps.
        segment (lastPos, p);
    }

    lastPos = p;

    if (tool == 2)
        applyPull (0.5f);

    hoverBand = geometry().columnAt (e.position.x);
    repaint();
}

void BandView::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

//==============================================================================
std::pair<int, int> BandView::lineInto (juce::Point<float> a, juce::Point<float> b, Values& values) const noexcept
{
    const auto geo = geometry();
    const int ca = geo.columnAt (a.x);
    const int cb = geo.columnAt (b.x);
    const float va = geo.valueAt (a.y);
    const float vb = geo.valueAt (b.y);

    if (ca == cb)
    {
        values[(size_t) cb] = vb;
        return { cb, cb };
    }

    // The line runs from column to column, so the end bands get exactly va and vb.
    for (int i = std::min (ca, cb); i <= std::max (ca, cb); ++i)
        values[(size_t) i] = va + (float) (i - ca) * (vb - va) / (float) (cb - ca);

    return { std::min (ca, cb), std::max (ca, cb) };
}

void BandView::segment (juce::Point<float> a, juce::Point<float> b)
{
    Values line {};
    const auto [first, last] = lineInto (a, b, line);
    for (int i = first; i <= last; ++i)
        write (i, snapped (line[(size_t) i]));
}

void BandView::applyPull (float amount)
{
    const auto geo = geometry();
    if (! (geo.cw > 0.0f))
        return;

    const float target = geo.valueAt (lastPos.y);
    const float centre = (lastPos.x - Geometry::plotLeft) / geo.cw - 0.5f; // fractional band index

    for (int i = 0; i < numBandsShown; ++i)
    {
        if (isLocked (i))
            continue;

        const float v = valueOf (i);
        const float d = (float) i - centre;
        const float weight = std::exp (-(d * d) / pullSpread);
        write (i, v + weight * amount * (target - v));
    }
}

//==============================================================================
juce::PopupMenu BandView::menuFor (int band)
{
    band = clampBand (band);
    juce::Component::SafePointer<BandView> safe (this);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("Band " + juce::String (band + 1) + ": "
                           + bandValueText (page, tonal(), valueOf (band), echoTime(), processor.longestEcho()));
    menu.addItem ("Set value...",
                  [safe, band]
                  {
                      if (safe != nullptr)
                          safe->openEntry (band, false);
                  });
    menu.addItem ("Set all bands...",
                  [safe, band]
                  {
                      if (safe != nullptr)
                          safe->openEntry (band, true);
                  });
    menu.addItem ("Copy this value to all bands",
                  [safe, band]
                  {
                      if (safe != nullptr)
                          safe->copyValueToAll (band);
                  });
    // Locking straight from here: the band box's cycle passes through Bypass,
    // which mutes a playing band on the way.
    menu.addSeparator();
    const bool locked = processor.curves.getBandState (band) == BandState::Locked;
    menu.addItem (locked ? "Unlock" : "Lock",
                  [safe, band, locked]
                  {
                      if (safe != nullptr)
                      {
                          safe->processor.curves.setBandState (band, locked ? BandState::Normal : BandState::Locked);
                          safe->repaint();
                      }
                  });
    return menu;
}

void BandView::showMenu (int band)
{
    menuFor (band).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition());
}

void BandView::copyValueToAll (int band)
{
    const float value = quantiseCurveValue (valueOf (clampBand (band)));
    for (int i = 0; i < numBandsShown; ++i)
        store (i, value);
    repaint();
}

void BandView::openEntry (int band, bool all)
{
    entryBand = clampBand (band);
    entryAll = all;

    const auto geo = geometry();
    const float middle = all ? Geometry::plotLeft + geo.pw * 0.5f
                             : Geometry::plotLeft + ((float) entryBand + 0.5f) * geo.cw;
    const int centre = (int) std::nearbyint (middle);

    // Kept inside the view, and shrunk only when the view is smaller than the box.
    const int w = getWidth(), h = getHeight();
    entry.setBounds (std::min (std::max (centre - entryWidth / 2, 0), std::max (w - entryWidth, 0)),
                     std::min (entryTop, std::max (h - entryHeight, 0)),
                     std::min (entryWidth, w),
                     std::min (entryHeight, h));

    // The value without its unit: "250", "-12.0", "L50", "C".
    entry.setText (bandValueText (page, tonal(), valueOf (entryBand), echoTime()).upToFirstOccurrenceOf (" ", false, false),
                   false);
    entry.setVisible (true);
    entry.selectAll();
    entry.grabKeyboardFocus();
}

void BandView::closeEntry()
{
    entry.setVisible (false);
    problem.setVisible (false);
}

void BandView::showEntryProblem (const juce::String& reason)
{
    // Under the box, as wide as the reason needs, inside the view.
    problem.setText (reason, juce::dontSendNotification);
    const int w = std::min ((int) std::ceil (problem.getFont().getStringWidthFloat (reason)) + 16, getWidth());
    const auto box = entry.getBounds();
    problem.setBounds (juce::jlimit (0, std::max (getWidth() - w, 0), box.getCentreX() - w / 2),
                       std::min (box.getBottom() + 2, std::max (getHeight() - 20, 0)), w, 20);
    problem.setVisible (true);
    entry.selectAll();
    entry.grabKeyboardFocus();
}

void BandView::globalFocusChanged (juce::Component* focused)
{
    // The focus moving to another control closes the box unread. A window
    // that loses the system focus (nullptr here) keeps it open: the box gets
    // the focus back with the window.
    if (entry.isVisible() && focused != nullptr && focused != &entry)
        closeEntry();
}

void BandView::applyEntry()
{
    const auto time = echoTime();
    const auto typed = readBandValueEntry (entry.getText(), page, tonal(), time);
    if (! typed.value.has_value())
    {
        showEntryProblem (typed.problem);
        return;
    }

    const auto value = typed.value;
    const bool clamped = typed.clamped;
    if (entryBand >= 0)
    {
        for (int i = entryAll ? 0 : entryBand; i <= (entryAll ? numBandsShown - 1 : entryBand); ++i)
            write (i, *value);
        repaint();
    }

    // An echo time out of reach is written as far as the curve goes, and the
    // box stays open to say so: it shows the time written, marked "max" or "min".
    if (clamped && page == 0 && ! tonal())
    {
        const auto reached = bandValueText (page, false, quantiseCurveValue (*value), time);
        const bool atTop = time.secondsFor (*value) > 0.0f;
        entry.setText (reached.upToFirstOccurrenceOf (" ", false, false) + (atTop ? " max" : " min"), false);
        entry.selectAll();
        return;
    }

    closeEntry();
}

} // namespace vantrel
