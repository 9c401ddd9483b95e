/*
 * Paints the panel's drawn buttons and the caution marker. The dice draws a rounded body with pips
 * set on a 3 x 3 grid for its pips count. The icons draw one of several glyphs picked by their
 * kind number. Caution draws a bracket, a warning triangle and a rotated word. Dice and icons
 * scale every size from their bounds and take their colours from BandView::accent (0) and the
 * shared panel colours; pressing shifts or insets the drawing.
 */
#include "editor/PanelColours.h"
#include "editor/VantrelPanel.h"

namespace vantrel
{
namespace
{
    struct Cell
    {
        int column, row;
    };

    // Which cells of a 3 x 3 grid carry a pip, for faces 1 to 6.
    const std::vector<Cell>& pipsOfFace (int face)
    {
        static const std::vector<Cell> faces[6] = {
            { { 1, 1 } },
            { { 0, 0 }, { 2, 2 } },
            { { 0, 0 }, { 1, 1 }, { 2, 2 } },
            { { 0, 0 }, { 2, 0 }, { 0, 2 }, { 2, 2 } },
            { { 0, 0 }, { 2, 0 }, { 1, 1 }, { 0, 2 }, { 2, 2 } },
            { { 0, 0 }, { 2, 0 }, { 0, 1 }, { 2, 1 }, { 0, 2 }, { 2, 2 } },
        };
        // Out-of-range faces are held to 1 to 6: 0 shows one pip and 9 shows six.
        return faces[juce::jlimit (1, 6, face) - 1];
    }

    constexpr float pi = juce::MathConstants<float>::pi;
} // namespace

//==============================================================================
VantrelPanel::Dice::Dice() : juce::Button ("Randomize") {}

void VantrelPanel::Dice::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The body's side leaves 2 px around the shorter edge, so a 30 x 24 button gives s = 20.
    const float s = (float) juce::jmin (getWidth(), getHeight()) - 4.0f;
    const float d = down ? 1.0f : 0.0f;
    // When pressed, the body moves 1 px right and down and loses 2 px, so it looks pushed in; jmax
    // keeps the size from going negative on a tiny button.
    const juce::Rectangle<float> body ((float) getWidth() / 2.0f - s / 2.0f + d, (float) getHeight() / 2.0f - s / 2.0f + d,
                                       juce::jmax (s - 2.0f * d, 0.0f), juce::jmax (s - 2.0f * d, 0.0f));
    const float corner = 0.18f * s;
    const auto accent = BandView::accent (0);

    g.setColour (highlighted ? panelColours::panel.brighter (0.15f) : panelColours::panel);
    g.fillRoundedRectangle (body, corner);
    g.setColour (accent);
    g.drawRoundedRectangle (body, corner, 1.5f);

    const float diameter = 0.16f * s;
    for (const auto& cell : pipsOfFace (pips))
    {
        // Columns and rows 0, 1 and 2 land at a quarter, a half and three quarters of s from the
        // body's corner.
        const float x = body.getX() + (float) (cell.column + 1) * 0.25f * s;
        const float y = body.getY() + (float) (cell.row + 1) * 0.25f * s;
        g.fillEllipse (x - diameter / 2.0f, y - diameter / 2.0f, diameter, diameter);
    }
}

//==============================================================================
VantrelPanel::Icon::Icon (int k) : juce::Button ({}), kind (k) {}

void VantrelPanel::Icon::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = getLocalBounds().toFloat().reduced (down ? 4.0f : 3.0f);
    const float cx = area.getCentreX();
    const float cy = area.getCentreY();
    const float r = juce::jmin (area.getWidth(), area.getHeight()) / 2.0f;

    const auto accent = BandView::accent (0);
    const auto lit = highlighted ? accent.brighter (0.2f) : accent;
    const auto dim = panelColours::text.withAlpha ((juce::uint8) (highlighted ? 0x99 : 0x59));
    // Kind 2 is lit by its toggle state, and every other kind by whether it is enabled.
    const bool on = kind == 2 ? getToggleState() : isEnabled();
    g.setColour (on ? lit : dim);

    if (kind == 0 || kind == 1)
    {
        juce::Path arch;
        arch.addCentredArc (cx, cy + 0.2f * r, 0.7f * r, 0.7f * r, 0.0f, -pi / 2.0f, pi / 2.0f, true);
        g.strokePath (arch, juce::PathStrokeType (0.16f * r, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));

        // Kind 0 puts the arrowhead on the arc's left end and kind 1 on its right end; the
        // triangle points down from that end.
        const float dir = kind == 0 ? -1.0f : 1.0f;
        const float x0 = cx + dir * 0.7f * r;
        const float y0 = cy + 0.2f * r;
        const float f = 0.32f * r;
        juce::Path head;
        head.addTriangle (x0 - f, y0 - 0.2f * f, x0 + f, y0 - 0.2f * f, x0, y0 + 1.1f * f);
        g.fillPath (head);
    }
    else if (kind == 2)
    {
        const bool closed = getToggleState();
        g.fillRoundedRectangle (juce::Rectangle<float> (1.3f * r, 0.95f * r).withCentre ({ cx, cy + 0.4f * r }), 0.15f * r);

        const float bodyTop = cy - 0.075f * r;
        const float h = 0.42f * r;
        // Closed, the shackle sits 0.35 r above the body and its right leg reaches the body. Open,
        // it rises to 0.65 r and that leg stops 0.1 r below the top.
        const float top = bodyTop - (closed ? 0.35f : 0.65f) * r;
        juce::Path shackle;
        shackle.startNewSubPath (cx - h, bodyTop);
        // Traces the shackle's arch from left to right in 0.05 rad steps: a = -pi/2 gives (cx - h,
        // top), and a = 0 gives the apex at top - 0.9 h.
        for (float a = -pi / 2.0f; a < pi / 2.0f; a += 0.05f)
            shackle.lineTo (cx + h * std::sin (a), top - 0.9f * h * std::cos (a));
        shackle.lineTo (cx + h, top);
        shackle.lineTo (cx + h, closed ? bodyTop : top + 0.1f * r);
        g.strokePath (shackle, juce::PathStrokeType (0.2f * r, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
    else
    {
        // Kind 3 points the triangle left, and any higher kind points it right.
        const float dir = kind == 3 ? -1.0f : 1.0f;
        const float w = 0.55f * r;
        juce::Path triangle;
        triangle.addTriangle (cx + dir * w, cy, cx - 0.7f * dir * w, cy - w, cx - 0.7f * dir * w, cy + w);
        g.fillPath (triangle);
    }
}

//==============================================================================
void VantrelPanel::Caution::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const juce::PathStrokeType stroke (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);

    g.setColour (juce::Colour (0xFFF5C542));
    juce::Path bracket;
    bracket.startNewSubPath (0.0f, 0.25f * h);
    bracket.lineTo (9.0f, 0.25f * h);
    bracket.lineTo (9.0f, 0.5f * h - 10.5f);
    bracket.startNewSubPath (9.0f, 0.5f * h + 10.5f);
    bracket.lineTo (9.0f, 0.75f * h);
    bracket.lineTo (0.0f, 0.75f * h);
    g.strokePath (bracket, stroke);

    juce::Path triangle;
    triangle.addTriangle (9.0f, 0.5f * h - 7.5f, 16.5f, 0.5f * h + 6.0f, 1.5f, 0.5f * h + 6.0f);
    g.strokePath (triangle, stroke);

    g.setFont (juce::Font (10.0f, juce::Font::bold));
    g.drawText ("!", juce::Rectangle<float> (1.5f, (0.5f * h + 1.125f) - 5.25f, 15.0f, 10.5f),
                juce::Justification::centred, true);

    g.setColour (juce::Colour (0xFFFF4D4D));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    // Rotates a quarter turn about (w - 7, h / 2). The text box is centred on that point with
    // length h, so the word runs down the right edge along the full height.
    g.addTransform (juce::AffineTransform::rotation (pi / 2.0f, w - 7.0f, 0.5f * h));
    g.drawText ("CAUTION", juce::Rectangle<float> (w - 7.0f - 0.5f * h, 0.5f * h - 7.0f, h, 14.0f),
                juce::Justification::centred, true);
}

} // namespace vantrel
