// The editor window and its main panel: layout, window size, what is painted,
// and what the panel's own controls do to the processor.

#include "EditorFixture.h"
#include "editor/PanelColours.h"
#include "editor/Skins.h"
#include "state/ValueText.h"
#include "editor/VantrelEditor.h"
#include "state/PresetLibrary.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantrel
{

//==============================================================================
TEST_F (EditorFixture, EveryChildSitsAtItsPlaceAt960By600)
{
    // Expected bounds are in the panel's own 960 by 600 coordinates, because getBounds is relative
    // to the parent and is not changed by the scale transform the panel gets at other window
    // sizes.
    openEditor();
    auto& p = panel();

    // Each case pairs a child with its exact bounds; a mismatch prints the child's title and name
    // so the failing control can be found.
    struct Case
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    };
    std::vector<Case> cases {
        { &p.undoIcon, { 880, 8, 30, 30 } },         { &p.redoIcon, { 914, 8, 30, 30 } },
        { &p.curveButtons[0], { 18, 46, 60, 28 } },  { &p.curveButtons[1], { 82, 46, 60, 28 } },
        { &p.curveButtons[2], { 146, 46, 60, 28 } }, { &p.curveButtons[3], { 210, 46, 60, 28 } },
        { &p.toolButtons[0], { 674, 9, 60, 28 } },   { &p.toolButtons[1], { 738, 9, 60, 28 } },
        { &p.toolButtons[2], { 802, 9, 60, 28 } },   { &p.previousIcon, { 618, 46, 26, 28 } },
        { &p.presetBox, { 646, 46, 132, 28 } },      { &p.nextIcon, { 780, 46, 26, 28 } },
        { &p.dice, { 814, 44, 32, 32 } },            { &p.optionsButton, { 854, 46, 90, 28 } },
        { &p.view, { 16, 86, 928, 300 } },           { &p.filterLabel, { 16, 428, 130, 22 } },
        { &p.filterBox, { 16, 450, 130, 26 } },      { &p.processingLabel, { 16, 490, 130, 22 } },
        { &p.processingBox, { 16, 512, 130, 26 } },  { &p.cautionLabel, { 16, 546, 130, 40 } },
        { &p.stereoButton, { 638, 421, 88, 37 } },   { &p.pingPongButton, { 638, 464, 88, 37 } },
        { &p.knobs[6].label, { 638, 504, 88, 18 } }, { &p.knobs[6].slider, { 638, 522, 88, 70 } },
        { &p.warpButton, { 738, 421, 88, 37 } },     { &p.releaseButton, { 738, 464, 88, 37 } },
        { &p.tonalButton, { 738, 507, 88, 37 } },    { &p.inKeyButton, { 738, 550, 88, 37 } },
        { &p.caution, { 826, 461, 32, 86 } },        { &p.lockIcon, { 864, 418, 20, 20 } },
        { &p.knobs[7].label, { 884, 418, 40, 20 } }, { &p.knobs[7].slider, { 864, 438, 80, 154 } },
        { &p.freezeButton, { 555, 567, 73, 22 } },
        { &p.compareButtons[0], { 482, 9, 28, 28 } }, { &p.compareButtons[1], { 514, 9, 28, 28 } },
        { &p.copyAToB, { 552, 9, 48, 28 } },          { &p.copyBToA, { 604, 9, 48, 28 } },
    };
    // Eight slot buttons, 26 wide on a 30 pixel pitch from x 370, leave a 4 pixel gap between
    // each: slot 7 sits at 580 and ends at 606.
    for (int k = 0; k < 8; ++k)
        cases.push_back ({ &p.slotButtons[(size_t) k], { 370 + 30 * k, 46, 26, 28 } });
    // Six knobs on an 81 pixel pitch: each caption fills the whole pitch, and its slider is inset
    // 4 pixels on each side (150 and 73 wide instead of 146 and 81). Knob 5's caption ends at 146
    // + 5 * 81 + 81 = 632, the right limit checked for the Freeze button below.
    for (int k = 0; k < 6; ++k)
    {
        cases.push_back ({ &p.knobs[(size_t) k].label, { 146 + 81 * k, 447, 81, 20 } });
        cases.push_back ({ &p.knobs[(size_t) k].slider, { 150 + 81 * k, 467, 73, 95 } });
    }

    // EXPECT rather than ASSERT, so every misplaced child is reported in one run and not only the
    // first.
    for (const auto& c : cases)
        EXPECT_EQ (c.child->getBounds(), c.bounds) << c.child->getTitle() << " " << c.child->getName();

    // Mod rate and Mod depth share the row under the knobs with Freeze, each
    // caption left of its bar, none overlapping another or leaving the knobs' width.
    const juce::Component* row[] = { &p.modRate.label, &p.modRate.slider, &p.modDepth.label, &p.modDepth.slider,
                                     &p.freezeButton };
    // Each member of the row must be on y 567, 22 high and at least 50 wide, and must start no
    // further left than its left neighbour ends.
    for (size_t i = 0; i < std::size (row); ++i)
    {
        EXPECT_EQ (row[i]->getY(), 567) << row[i]->getTitle();
        EXPECT_EQ (row[i]->getHeight(), 22) << row[i]->getTitle();
        EXPECT_GE (row[i]->getWidth(), 50) << row[i]->getTitle();
        if (i > 0)
        {
            EXPECT_LE (row[i - 1]->getRight(), row[i]->getX()) << row[i]->getTitle();
        }
    }
    // The row starts where the first knob caption starts (146) and ends by 632, where the sixth
    // knob caption ends.
    EXPECT_EQ (p.modRate.label.getX(), 146);
    EXPECT_LE (p.freezeButton.getRight(), 632);
}

TEST_F (EditorFixture, SyncAndFeelShowEveryChoiceWholeBesideTheirCaptions)
{
    openEditor();
    auto& p = panel();

    // The box's first child is taken to be the label that shows its text; the ASSERT stops the
    // test if the box is built some other way.
    for (auto* box : { &p.syncBox, &p.feelBox })
    {
        // The box draws its text in a label left of a 30 pixel arrow zone,
        // inside the label's border; a text wider than that is cut to "...".
        auto* shown = dynamic_cast<juce::Label*> (box->getChildren().getFirst());
        ASSERT_NE (shown, nullptr);
        const auto font = p.getLookAndFeel().getComboBoxFont (*box);
        // The text room is the label's width minus its left and right border. Every item, not just
        // the selected one, must fit in the combo box font, because any of them can be shown.
        const int room = shown->getWidth() - shown->getBorderSize().getLeftAndRight();
        for (int i = 0; i < box->getNumItems(); ++i)
            EXPECT_LE (font.getStringWidthFloat (box->getItemText (i)), (float) room)
                << box->getTitle() << ": " << box->getItemText (i);
    }

    // Each box has its caption at its left, and nothing in the row overlaps.
    EXPECT_EQ (p.syncLabel.getText(), "Sync");
    EXPECT_EQ (p.feelLabel.getText(), "Feel");
    // The loop checks pairs up to i + 1, so duck.label is only checked as the right neighbour of
    // feelBox; its own visibility and row are not tested.
    const juce::Component* row[] = { &p.syncLabel, &p.syncBox, &p.feelLabel, &p.feelBox, &p.duck.label };
    for (size_t i = 0; i + 1 < std::size (row); ++i)
    {
        EXPECT_TRUE (row[i]->isVisible());
        EXPECT_LE (row[i]->getRight(), row[i + 1]->getX()) << row[i]->getTitle() << row[i]->getName();
        EXPECT_EQ (row[i]->getY(), p.syncBox.getY());
    }
    // Each caption's text width in its own font must fit its label, so "Sync" and "Feel" are drawn
    // whole.
    const auto captionWidth = [] (juce::Label& l) { return l.getFont().getStringWidthFloat (l.getText()); };
    EXPECT_LE (captionWidth (p.syncLabel), (float) p.syncLabel.getWidth());
    EXPECT_LE (captionWidth (p.feelLabel), (float) p.feelLabel.getWidth());
}

TEST_F (EditorFixture, TheWindowOpensAtTheStoredWidthWithThePanelScaledToIt)
{
    // The cases trace the rule: zero or a negative width gives the default 960, a positive width
    // below 576 is raised to 576, and one above 1920 is lowered to 1920. The height is width * 600
    // / 960, so 1001 gives 625 once truncated. The scale is width / 960, so 1200 gives 1.25.
    struct Case
    {
        int stored, width, height;
        float scale;
    };
    // A width from a project is used as it is within the window's limits and
    // brought inside them otherwise.
    const Case cases[] = {
        { 0, 960, 600, 1.0f },           { 1200, 1200, 750, 1.25f },         { 1001, 1001, 625, 1001.0f / 960.0f },
        { 576, 576, 360, 0.6f },         { -2147483647 - 1, 960, 600, 1.0f }, { 2000000000, 1920, 1200, 2.0f },
        { 100, 576, 360, 0.6f },
    };

    for (const auto& c : cases)
    {
        // Stored before openEditor, so the new editor reads it when it is built.
        processor->editorWidth.store (c.stored);
        auto& e = openEditor();
        EXPECT_EQ (e.getWidth(), c.width) << c.stored;
        EXPECT_EQ (e.getHeight(), c.height) << c.stored;
        // Only the transform changes with the window size. The panel keeps its 960 by 600 bounds,
        // so all layout stays in one coordinate space.
        EXPECT_FLOAT_EQ (panel().getTransform().mat00, c.scale) << c.stored;
        EXPECT_FLOAT_EQ (panel().getTransform().mat11, c.scale) << c.stored;
        EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 0, 960, 600));
        // The clamped width is written back, so an out-of-range stored value does not survive the
        // first opening.
        EXPECT_EQ (processor->editorWidth.load(), c.width);
        // Closing the editor lets the next case build a fresh one from its own stored width.
        editor.reset();
    }
}

TEST_F (EditorFixture, ResizingKeepsTheRatioAndLimitsAndTheWidthOutlivesTheWindow)
{
    auto& e = openEditor();
    // checkBounds here stretches from the bottom and right edges. A 3000 by 1000 request is cut to
    // at most 1920 wide and brought back to the panel's 960 / 600 = 1.6 ratio.
    e.getConstrainer()->setSizeLimits (576, 360, 1920, 1200);
    juce::Rectangle<int> bounds (0, 0, 3000, 1000);
    e.getConstrainer()->checkBounds (bounds, e.getBounds(), {}, false, false, true, true);
    e.setBounds (bounds);
    EXPECT_LE (e.getWidth(), 1920);
    EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1.6, 0.01);

    // The width must still be known after the editor is destroyed, so it is read from the
    // processor after reset.
    e.setSize (1440, 900);
    editor.reset();
    EXPECT_EQ (processor->editorWidth.load(), 1440);

    // A save and load through a second processor shows that the width is part of the saved state,
    // not only held in memory.
    juce::MemoryBlock block;
    processor->getStateInformation (block);
    VantrelProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (restored.editorWidth.load(), 1440);
}

// A window of any shape (the Standalone's, maximised by the window manager):
// the editor takes the size it is given, the whole panel shows at the largest
// scale that fits, centred, and the margins are the panel's background.
TEST_F (EditorFixture, AtAnyWindowShapeThePanelFitsCentredOnItsBackground)
{
    auto& e = openEditor();
    // After fitAnyWindowShape, checkBounds must hand back each requested shape unchanged, even 700
    // wide, which is below the 576 to 1920 range used elsewhere.
    e.fitAnyWindowShape();
    const struct
    {
        int width, height;
    } shapes[]{{1920, 1127}, {2560, 1080}, {700, 1000}, {960, 600}};
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (juce::String (shape.width) + " x " + juce::String (shape.height));
        juce::Rectangle<int> bounds (0, 0, shape.width, shape.height);
        e.getConstrainer()->checkBounds (bounds, e.getBounds(), {}, false, false, true, true);
        EXPECT_EQ (bounds, juce::Rectangle<int> (0, 0, shape.width, shape.height)) << "the editor asked for another size";
        e.setBounds (bounds);

        const auto shown = panel().getBoundsInParent();
        // The largest scale that still fits is the smaller of the two axis ratios; a tolerance of
        // 1 pixel allows for rounding of the scaled bounds.
        const auto scale = std::min (shape.width / 960.0, shape.height / 600.0);
        EXPECT_NEAR (shown.getWidth(), 960.0 * scale, 1.0);
        EXPECT_NEAR (shown.getHeight(), 600.0 * scale, 1.0);
        EXPECT_TRUE (e.getLocalBounds().contains (shown));
        // Centring is checked as left margin equal to right margin, and top margin equal to
        // bottom, within a pixel.
        EXPECT_NEAR (shown.getX(), shape.width - shown.getRight(), 1.0);
        EXPECT_NEAR (shown.getY(), shape.height - shown.getBottom(), 1.0);

        const auto image = snapshot();
        const auto bg = juce::Colour (0xFF12141A);
        // A margin is only sampled when it is wider than 2 pixels: at x 1 half way down, or at y 1
        // half way across. The 960 by 600 shape has no margin and skips both checks.
        if (shown.getX() > 2)
        {
            EXPECT_TRUE (near (image.getPixelAt (1, shape.height / 2), bg));
        }
        if (shown.getY() > 2)
        {
            EXPECT_TRUE (near (image.getPixelAt (shape.width / 2, 1), bg));
        }
    }
    // None of these free shapes becomes the stored editor width; it is still 960 after windows
    // 1920 and 2560 wide.
    EXPECT_EQ (processor->editorWidth.load(), 960);
}

TEST_F (EditorFixture, OpeningAndClosingTheEditorLeavesTheProcessorsStateAlone)
{
    // Ten open, tick and close cycles must leave the state equal to the snapshot, unmarked as
    // modified and with nothing to undo. Building the panel and its first tick therefore may not
    // write to the processor.
    const auto before = processor->state().stateWithCurves();
    for (int i = 0; i < 10; ++i)
    {
        openEditor();
        panel().timerCallback();
        editor.reset();
    }
    EXPECT_TRUE (processor->state().stateWithCurves().isEquivalentTo (before));
    EXPECT_FALSE (processor->state().isModified());
    EXPECT_FALSE (processor->history().canUndo());
}

//==============================================================================
TEST_F (EditorFixture, PaintsBackgroundDividerTitleAndIconsInTheirColours)
{
    openEditor();
    const auto accent = Skin::accentOf (0);
    auto image = snapshot();

    // Pixel probes: x 8 in the middle is background, and the divider lies on row 400 at x 480 with
    // background just above it. At x 8 row 400 is still background, so the divider does not reach
    // the left edge.
    EXPECT_EQ (image.getPixelAt (8, 300), panelColours::bg);
    EXPECT_EQ (image.getPixelAt (480, 400), panelColours::line);
    EXPECT_EQ (image.getPixelAt (480, 399), panelColours::bg);
    EXPECT_EQ (image.getPixelAt (8, 400), panelColours::bg);

    // The title area must contain at least one pixel exactly in the first skin's accent colour.
    EXPECT_TRUE (anyPixel (image, { 18, 6, 100, 30 }, [&] (juce::Colour c) { return c == accent; }));

    // A fresh instance has nothing to undo: the undo icon is dim, never accent.
    const auto undoArea = panel().undoIcon.getBounds();
    // The dim colour is the text colour at a fixed alpha over the background, matching how a
    // disabled icon is expected to blend.
    const auto dim = panelColours::bg.overlaidWith (panelColours::text.withAlpha ((juce::uint8) 0x59));
    // A tolerance of 30 rules out even anti-aliased pixels close to the accent, not just exact
    // ones.
    EXPECT_FALSE (anyPixel (image, undoArea, [&] (juce::Colour c) { return near (c, accent, 30); }));
    EXPECT_TRUE (anyPixel (image, undoArea, [&] (juce::Colour c) { return near (c, dim); }));

    // One finished edit lights it.
    test::setParameter (*processor, "feedback", 70.0f);
    // timerCallback is what refreshes the panel from the processor, so the test calls it directly
    // instead of waiting for the timer.
    panel().timerCallback();
    image = snapshot();
    EXPECT_TRUE (anyPixel (image, undoArea, [&] (juce::Colour c) { return c == accent; }));
    // Redo stays unlit, because nothing has been undone yet.
    EXPECT_FALSE (anyPixel (image, panel().redoIcon.getBounds(), [&] (juce::Colour c) { return near (c, accent, 30); }));
}

TEST_F (EditorFixture, TheCautionShowsOnlyWhileReleaseAndTonalAreBothOn)
{
    openEditor();
    // Each pair is read as (tonal, release) and covers all four on/off combinations. Only 1 and 1
    // passes the 0.5 threshold on both.
    const std::pair<float, float> cases[] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
    for (auto [tonal, release] : cases)
    {
        test::setParameter (*processor, "tonal", tonal);
        test::setParameter (*processor, "release", release);
        panel().timerCallback();
        const bool loud = tonal > 0.5f && release > 0.5f;
        EXPECT_EQ (panel().caution.isVisible(), loud);
        EXPECT_EQ (panel().cautionLabel.isVisible(), loud);
    }
}

TEST_F (EditorFixture, StereoSwitchesPingPongOffAndTheLockFollowsTheProcessor)
{
    openEditor();
    auto& p = panel();
    // Ping-pong is set on the processor side; pumping the message loop for 50 ms lets the
    // asynchronous update reach the buttons.
    test::setParameter (*processor, "pingPong", 1.0f);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (p.pingPongButton.getToggleState());
    EXPECT_FALSE (p.stereoButton.getToggleState());

    // Clicking Stereo turns ping-pong off and lights Stereo.
    p.stereoButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (raw ("pingPong"), 0.0f);
    EXPECT_TRUE (p.stereoButton.getToggleState());

    // A second click on Stereo does not toggle it off: it stays lit and ping-pong stays off, so
    // the pair acts as a choice between two modes.
    p.stereoButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (raw ("pingPong"), 0.0f);
    EXPECT_TRUE (p.stereoButton.getToggleState());

    p.lockIcon.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (processor->mixLocked.load());
    // Clearing the flag directly on the processor and ticking shows that the lock icon follows the
    // processor's value on each tick, not only its own clicks.
    processor->mixLocked.store (false);
    p.timerCallback();
    EXPECT_FALSE (p.lockIcon.getToggleState());
}

TEST_F (EditorFixture, EveryControlHasAName)
{
    openEditor();
    auto& p = panel();

    // What a screen reader announces: the title, or for a button without one,
    // its text.
    auto accessibleName = [] (juce::Component* c)
    {
        // Only a button falls back to its text; any other control must have a title.
        if (auto* button = dynamic_cast<juce::Button*> (c); button != nullptr && c->getTitle().isEmpty())
            return button->getButtonText();
        return c->getTitle();
    };

    std::vector<juce::Component*> controls { &p.view, &p.optionsButton, &p.presetBox, &p.dice, &p.undoIcon, &p.redoIcon,
                                             &p.lockIcon, &p.previousIcon, &p.nextIcon, &p.stereoButton,
                                             &p.pingPongButton, &p.warpButton, &p.releaseButton, &p.tonalButton,
                                             &p.inKeyButton, &p.filterBox, &p.processingBox, &p.caution };
    // The three button arrays are walked by their data pointers, with the count chosen by which
    // array it is: 4 curve buttons, 3 tool buttons or 8 slot buttons.
    for (auto* group : { p.curveButtons.data(), p.toolButtons.data(), p.slotButtons.data() })
        for (int i = 0; i < (group == p.curveButtons.data() ? 4 : group == p.toolButtons.data() ? 3 : 8); ++i)
            controls.push_back (group + i);
    for (auto* c : std::initializer_list<juce::Component*> { &p.modRate.slider, &p.modDepth.slider, &p.freezeButton })
        controls.push_back (c);
    for (auto& knob : p.knobs)
        controls.push_back (&knob.slider);

    for (auto* control : controls)
    {
        // Each control must be exposed to accessibility and have a non-empty name. The band view
        // must also carry a description.
        EXPECT_TRUE (control->isAccessible());
        EXPECT_TRUE (accessibleName (control).isNotEmpty()) << "at " << control->getBounds().toString();
    }
    EXPECT_TRUE (p.view.getDescription().isNotEmpty());
}

//==============================================================================
TEST_F (EditorFixture, OptionsMenuTicksTheWaveAndExactlyOneSkinAndWritesTheSkinFile)
{
    openEditor();
    auto& p = panel();

    // The menu is asked for again after each change below, so its ticks show the state at the
    // moment it is built.
    auto menu = p.optionsMenu();
    ASSERT_NE (findMenuItem (menu, "Wave visualization"), nullptr);
    EXPECT_TRUE (findMenuItem (menu, "Wave visualization")->isTicked);
    int ticked = 0;
    // Exactly one skin name is ticked, and for a fresh instance it is "Yellow".
    for (const auto& name : Skin::names)
        ticked += findMenuItem (menu, name)->isTicked ? 1 : 0;
    EXPECT_EQ (ticked, 1);
    EXPECT_TRUE (findMenuItem (menu, "Yellow")->isTicked);

    // Running the wave item turns the view's wave display off, and a freshly built menu shows it
    // unticked.
    ASSERT_TRUE (runMenuItem (p.optionsMenu(), "Wave visualization"));
    EXPECT_FALSE (p.view.showWave);
    EXPECT_FALSE (findMenuItem (p.optionsMenu(), "Wave visualization")->isTicked);

    // Choosing Purple sets skin index 5, writes "5" to the skin file, changes the look-and-feel's
    // button-on colour at once, and moves the tick from Yellow.
    ASSERT_TRUE (runMenuItem (p.optionsMenu(), "Purple"));
    EXPECT_EQ (skinIndex(), 5);
    EXPECT_EQ (skinFile().loadFileAsString(), "5");
    EXPECT_EQ (p.lnf.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xFFB565FF));
    EXPECT_TRUE (findMenuItem (p.optionsMenu(), "Purple")->isTicked);
    EXPECT_FALSE (findMenuItem (p.optionsMenu(), "Yellow")->isTicked);
}

TEST_F (EditorFixture, ASkinChosenInOneEditorRecoloursAnotherAtItsNextTick)
{
    // A second processor and editor stand in for another plugin instance that shares the skin
    // choice.
    openEditor();
    VantrelProcessor otherProcessor;
    VantrelEditor other (otherProcessor);
    other.getPanel().view.showWave = true;

    ASSERT_TRUE (runMenuItem (panel().optionsMenu(), "Red"));
    // Before its own tick the other editor still has the first skin's colours, so a skin change
    // reaches another editor on its timer, not at once.
    EXPECT_EQ (other.getPanel().lnf.findColour (juce::Slider::rotarySliderFillColourId), Skin::accentOf (0));
    other.getPanel().timerCallback();
    // After the tick it has applied skin 3, the index of "Red".
    EXPECT_EQ (other.getPanel().appliedSkin, 3);
    EXPECT_EQ (other.getPanel().lnf.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xFFEF4B4B));
    // The pan page's accent is fixed and does not follow the skin.
    EXPECT_EQ (BandView::accent (1).getARGB(), curvePage (1).fixedAccent) << "Pan keeps its own colour in every skin";
}

TEST (Skins, TheSkinFileIsReadAsANumberAndClampedToTheSkins)
{
    // Traced cases: leading digits are read and the rest ignored ("2abc" gives 2). A leading space
    // or plus sign and a trailing newline are accepted. Text with no number gives 0, negatives
    // give 0, and anything above the last skin, including a number too large for an int, gives 5.
    const std::pair<const char*, int> cases[] = {
        { "", 0 },    { "0", 0 },   { "3", 3 },   { "5", 5 },       { "12", 5 },   { "-3", 0 },
        { "abc", 0 }, { " 4", 4 },  { "+2", 2 },  { "2abc", 2 },    { "4\n", 4 },  { "99999999999999999999", 5 },
        { "\xef\xbb\xbf" "1", 0 },
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ (parseSkinText (juce::String::fromUTF8 (text)), expected) << "\"" << text << "\"";
}

//==============================================================================
TEST_F (EditorFixture, ThePresetBoxShowsTheNameAndMarksUnsavedChanges)
{
    // "Init" is the name before any preset is loaded; " *" is added while the state differs from
    // the loaded preset.
    openEditor();
    auto& box = panel().presetBox;
    box.timerCallback();
    EXPECT_EQ (box.shownText, "Init");

    test::setParameter (*processor, "mix", 20.0f);
    box.timerCallback();
    EXPECT_EQ (box.shownText, "Init *");

    // Loading a preset clears the mark.
    ASSERT_TRUE (processor->presets().loadByName ("Room Hit"));
    box.timerCallback();
    EXPECT_EQ (box.shownText, "Room Hit");

    // A band state change counts as an edit. Setting it back removes the mark again, so the mark
    // reflects a difference from the preset, not just that some edit happened.
    processor->curves.setBandState (0, BandState::Bypass);
    box.timerCallback();
    EXPECT_EQ (box.shownText, "Room Hit *");
    processor->curves.setBandState (0, BandState::Normal);
    box.timerCallback();
    EXPECT_EQ (box.shownText, "Room Hit");
}

TEST_F (EditorFixture, ALongPresetNameIsShortenedButNeverItsModifiedMark)
{
    openEditor();
    auto& box = panel().presetBox;
    // The text is set directly, too long for the box, to force shortening.
    box.shownText = "Resonator Warm Heavy *";
    const auto image = box.createComponentSnapshot (box.getLocalBounds(), true, 1.0f);

    // The last glyph at the right of the text area: an asterisk sits high in
    // the line, an ellipsis on the baseline.
    double sumY = 0.0;
    int count = 0;
    // The scan covers a 12 pixel strip ending 8 pixels before the right edge and averages the
    // height of bright pixels (brightness above 0.6). An average in the upper half means the last
    // glyph is the raised asterisk, not a baseline ellipsis.
    for (int x = box.getWidth() - 8 - 12; x < box.getWidth() - 8; ++x)
        for (int y = 0; y < box.getHeight(); ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.6f)
            {
                sumY += y;
                ++count;
            }
    ASSERT_GT (count, 0);
    EXPECT_LT (sumY / count, box.getHeight() / 2.0) << "the mark is not at the end of the box";
}

TEST_F (EditorFixture, ValueBoxesShowUnitsAndReadTypedValuesWithOrWithoutThem)
{
    openEditor();
    // Finds a knob by its caption; an unknown caption throws, which the test framework reports as
    // a failure.
    auto knob = [this] (const char* caption) -> juce::Slider&
    {
        for (auto& k : panel().knobs)
            if (k.label.getText() == caption)
                return k.slider;
        throw std::runtime_error ("no knob");
    };

    // Display formats: a percent with one decimal, whole milliseconds and hertz, and kilohertz
    // with one decimal from 1000 Hz up (4400 gives "4.4 kHz"). Decibels get one decimal.
    EXPECT_EQ (knob ("Feedback").getTextFromValue (knob ("Feedback").getValue()), "30.0 %");
    EXPECT_EQ (knob ("Smooth").getTextFromValue (knob ("Smooth").getValue()), "100 ms");
    EXPECT_EQ (knob ("HP").getTextFromValue (knob ("HP").getValue()), "10 Hz");
    EXPECT_EQ (knob ("HP").getTextFromValue (4400.0), "4.4 kHz"); // as the band view names frequencies
    EXPECT_EQ (knob ("Output").getTextFromValue (knob ("Output").getValue()), "0.0 dB");

    // Typed into the value box as a user does: the box's label takes the text.
    auto type = [] (juce::Slider& slider, const juce::String& text)
    {
        // Setting the text on the slider's child label with synchronous notification drives the
        // same path as editing the value box and pressing return.
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setText (text, juce::sendNotificationSync);
    };
    struct Case
    {
        const char* caption;
        const char* typed;
        const char* id;
        float expected;
    };
    // The cases run in order and build on each other. "abc" leaves feedback at the 45 typed before
    // it, "12x" leaves output at -3, and an empty text leaves HP at 2500. "k" and "kHz" multiply
    // by 1000.
    const Case cases[] = {
        { "Smooth", "250ms", "smoothing", 250.0f }, { "HP", "1k", "hp", 1000.0f },
        { "HP", "2.5 kHz", "hp", 2500.0f },         { "Output", "-3 dB", "output", -3.0f },
        { "Feedback", "45", "feedback", 45.0f },    { "Feedback", "abc", "feedback", 45.0f },
        { "Output", "12x", "output", -3.0f },       { "HP", "", "hp", 2500.0f },
    };
    for (const auto& c : cases)
    {
        type (knob (c.caption), c.typed);
        EXPECT_NEAR (raw (c.id), c.expected, 1e-3) << c.caption << " '" << c.typed << "'";
    }
}

TEST (ValueText, ReadsNumbersWithOptionalThousandsAndUnit)
{
    struct Case
    {
        const char* typed;
        const char* unit;
        std::optional<double> expected;
    };
    // Traced rules: the unit is matched without regard to case ("MS") and surrounding spaces are
    // ignored. A "k" prefix multiplies by 1000, with the unit optional after it, and ".5" reads as
    // 0.5. There is no value for text without digits, trailing junk, another unit ("Hz" typed for
    // "ms"), "+-1", exponent form or a bare "k".
    const Case cases[] = {
        { "250ms", "ms", 250.0 },   { " 250 MS ", "ms", 250.0 }, { "1k", "Hz", 1000.0 },  { "1 kHz", "Hz", 1000.0 },
        { "-3 dB", "dB", -3.0 },    { "50 %", "%", 50.0 },       { ".5", "%", 0.5 },      { "abc", "%", std::nullopt },
        { "12x", "dB", std::nullopt }, { "", "Hz", std::nullopt }, { "ms", "ms", std::nullopt }, { "1 Hz", "ms", std::nullopt },
        { "+-1", "%", std::nullopt }, { "1e3", "Hz", std::nullopt }, { "k", "Hz", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseValueWithUnit (c.typed, c.unit), c.expected) << "'" << c.typed << "'";
}

TEST_F (EditorFixture, ControlsWhoseNameDoesNotExplainThemselvesHaveATooltip)
{
    openEditor();
    auto& p = panel();
    // Ten named controls, 3 tools, 4 curves, 8 slots, 4 knobs by caption and 3 movement controls
    // make 32. The ASSERT below therefore also catches a knob caption that was not found.
    std::vector<juce::SettableTooltipClient*> controls { &p.inKeyButton,   &p.warpButton,     &p.releaseButton,
                                                          &p.tonalButton,   &p.filterBox,      &p.processingBox,
                                                          &p.presetBox,     &p.optionsButton,  &p.stereoButton,
                                                          &p.pingPongButton };
    for (auto& tool : p.toolButtons)
        controls.push_back (&tool);
    for (auto& curve : p.curveButtons)
        controls.push_back (&curve);
    for (auto& slot : p.slotButtons)
        controls.push_back (&slot);
    for (auto& knob : p.knobs)
        if (juce::StringArray { "Morph", "HP", "Smooth", "Width" }.contains (knob.label.getText()))
            controls.push_back (&knob.slider);
    for (auto* movement : std::initializer_list<juce::SettableTooltipClient*> { &p.modRate.slider, &p.modDepth.slider,
                                                                               &p.freezeButton })
        controls.push_back (movement);
    ASSERT_EQ (controls.size(), 32u);

    for (auto* control : controls)
    {
        const auto tip = control->getTooltip();
        // A tooltip must be longer than 20 characters and shorter than 110: more than a name, less
        // than a paragraph.
        EXPECT_GT (tip.length(), 20) << tip;
        EXPECT_LT (tip.length(), 110) << tip;
    }

    // The dice says all it does: band states and every slot go too.
    EXPECT_TRUE (p.dice.getTooltip().contains ("every slot") && p.dice.getTooltip().contains ("lock and bypass"))
        << p.dice.getTooltip();
}

// A knob dragged with Shift, as with Ctrl, moves in fine steps: less than the
// same drag without a modifier, but it moves.
TEST_F (EditorFixture, KnobsMoveFinelyWithShiftAsWithCtrl)
{
    openEditor();
    for (auto& knob : panel().knobs)
    {
        auto& slider = knob.slider;
        const auto drag = [&slider] (juce::ModifierKeys mods)
        {
            // Each drag starts mid-range, so a 30 pixel upward drag has room to move without
            // reaching the maximum.
            slider.setValue (slider.getMinimum() + 0.5 * (slider.getMaximum() - slider.getMinimum()));
            const auto before = slider.getValue();
            const auto start = slider.getLocalBounds().getCentre().toFloat();
            const auto now = juce::Time::getCurrentTime();
            const auto event = [&] (juce::Point<float> at, bool dragged)
            {
                // The same timestamp is used for press and drag, and the handlers are called
                // directly, so no real mouse or desktop window is needed.
                return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &slider, &slider, now, start, now, 1, dragged);
            };
            // Press at the centre, drag 30 pixels up and release; the result is the size of the
            // change, whatever its direction.
            slider.mouseDown (event (start, false));
            slider.mouseDrag (event (start.translated (0.0f, -30.0f), true));
            slider.mouseUp (event (start.translated (0.0f, -30.0f), true));
            return std::abs (slider.getValue() - before);
        };
        const auto plain = drag ({});
        SCOPED_TRACE (knob.label.getText());
        for (const auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier })
        {
            // Both Shift and Ctrl must give a move that is greater than zero but smaller than the
            // plain drag of the same distance.
            const auto fine = drag (juce::ModifierKeys (modifier));
            EXPECT_GT (fine, 0.0);
            EXPECT_LT (fine, plain);
        }
    }
}

TEST_F (EditorFixture, TheWheelMovesEveryKnobInRoundStepsOfItsUnit)
{
    openEditor();
    auto& p = panel();

    // One notch up or down from a value, as a mouse wheel sends it.
    const auto notch = [&] (juce::Slider& slider, bool up)
    {
        // A deltaY of 0.2 stands for one wheel notch; its sign picks the direction.
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = up ? 0.2f : -0.2f;
        const auto e = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &slider, &slider, juce::Time::getCurrentTime(), {},
                                         juce::Time::getCurrentTime(), 0, false);
        slider.mouseWheelMove (e, wheel);
        return slider.getValue();
    };
    const auto knob = [&] (const char* caption) -> juce::Slider&
    {
        for (auto& k : p.knobs)
            if (k.label.getText() == caption)
                return k.slider;
        // A caption that is not a main knob is looked up in the two mod bars. Anything else falls
        // back to the duck slider, which is how "Duck" is reached.
        for (auto* bar : { &p.modRate, &p.modDepth })
            if (bar->label.getText() == caption)
                return bar->slider;
        return p.duck.slider;
    };

    struct Case
    {
        const char* caption;
        double from, up, down;
    };
    // Steps depend on unit and size, and a value off the grid snaps to it. Output moves in 0.5 dB
    // (2.3 goes up to 2.5 and down to 2.0) and stays at 12 at its top. Smooth steps by 10 below
    // 100 and by 50 from 100, with 100 at 500 going up. Moving down from such a boundary takes the
    // finer step below it, so 100 goes down to 90 and 1000 Hz to 950. Mod rate steps 0.05 below 1
    // and 0.5 above.
    const Case cases[] = {
        { "Output", 0.0, 0.5, -0.5 },      { "Output", 2.5, 3.0, 2.0 },       { "Output", 2.3, 2.5, 2.0 },
        { "Output", 12.0, 12.0, 11.5 },    { "Scale", 50.0, 55.0, 45.0 },     { "Feedback", 33.3, 35.0, 30.0 },
        { "Morph", 0.0, 5.0, 0.0 },        { "Width", 100.0, 105.0, 95.0 },   { "Mix", 50.0, 55.0, 45.0 },
        { "Smooth", 30.0, 40.0, 20.0 },    { "Smooth", 100.0, 150.0, 90.0 },  { "Smooth", 500.0, 600.0, 450.0 },
        { "HP", 80.0, 85.0, 75.0 },        { "HP", 100.0, 150.0, 95.0 },      { "HP", 1000.0, 1500.0, 950.0 },
        { "Duck", 10.0, 15.0, 5.0 },       { "Mod depth", 50.0, 55.0, 45.0 }, { "Mod rate", 0.5, 0.55, 0.45 },
        { "Mod rate", 1.0, 1.5, 0.95 },    { "Mod rate", 2.3, 2.5, 2.0 },
    };
    for (const auto& c : cases)
    {
        auto& slider = knob (c.caption);
        SCOPED_TRACE (juce::String (c.caption) + " from " + juce::String (c.from));
        // The value is reset before each notch, so up and down both start from the same point.
        slider.setValue (c.from, juce::sendNotificationSync);
        EXPECT_NEAR (notch (slider, true), c.up, 1e-4);
        slider.setValue (c.from, juce::sendNotificationSync);
        EXPECT_NEAR (notch (slider, false), c.down, 1e-4);
    }
    // The parameter follows, as from any other move of the knob.
    knob ("Output").setValue (0.0, juce::sendNotificationSync);
    notch (knob ("Output"), true);
    // One notch up from 0 dB sets the output parameter to 0.5, the same as any other knob move.
    EXPECT_FLOAT_EQ (raw ("output"), 0.5f);
}

TEST_F (EditorFixture, KnobThumbsHaveADarkRimInEverySkin)
{
    // Three sliders are checked in each skin; the skin index is set before openEditor, so each
    // editor is built in that skin.
    for (int skin = 0; skin < Skin::names.size(); ++skin)
    {
        skinIndex() = skin;
        openEditor();
        for (auto* slider : { &panel().knobs[1].slider, &panel().knobs[6].slider, &panel().knobs[7].slider })
        {
            // Alone on a transparent image: only the rim is as dark as the panel background.
            const auto image = slider->createComponentSnapshot (slider->getLocalBounds(), true, 1.0f);
            int rim = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt (x, y).getAlpha() > 160 && image.getPixelAt (x, y).getBrightness() < 0.2f)
                        ++rim;
            EXPECT_GT (rim, 10) << Skin::names[skin] << " " << slider->getTitle();
        }
        editor.reset();
    }
    // The shared skin index is put back to the first skin, so later tests start from the default.
    skinIndex() = 0;
}

TEST_F (EditorFixture, MenusAndDialogsFollowTheSkin)
{
    // Shows a menu, finds its window on the desktop and paints it.
    auto paintedMenu = [] (juce::PopupMenu menu, juce::Component& target)
    {
        // The new popup is found as the desktop component added after showMenuAsync. The loop is
        // pumped up to 20 times for 20 ms until it appears. If none appears the image stays
        // invalid, which the ASSERT below catches.
        auto& desktop = juce::Desktop::getInstance();
        const int before = desktop.getNumComponents();
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target));
        for (int tries = 0; tries < 20 && desktop.getNumComponents() == before; ++tries)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        juce::Image image;
        if (desktop.getNumComponents() > before)
        {
            auto* window = desktop.getComponent (desktop.getNumComponents() - 1);
            image = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        }
        // The menu is dismissed and the loop pumped until its window is gone, so the next call
        // counts from the same number of desktop components.
        juce::PopupMenu::dismissAllActiveMenus();
        for (int tries = 0; tries < 20 && desktop.getNumComponents() > before; ++tries)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        return image;
    };

    for (const int skin : { 0, 5 })
    {
        skinIndex() = skin;
        openEditor();
        // The editor is put on the desktop and shown so the menus and the dialog have an on-screen
        // target.
        editor->addToDesktop (0);
        editor->setVisible (true);
        auto& p = panel();
        const auto accent = Skin::accentOf (skin);

        for (const auto& image : { paintedMenu (p.optionsMenu(), p.optionsButton),
                                   paintedMenu (p.presetMenu(), p.presetBox),
                                   paintedMenu (p.view.menuFor (3), p.view) })
        {
            ASSERT_TRUE (image.isValid());
            // A pixel 4 in from the right edge, half way down, lies in the menu's background,
            // which must be near the panel colour in both skins.
            const auto centre = image.getPixelAt (image.getWidth() - 4, image.getHeight() / 2);
            EXPECT_TRUE (near (centre, panelColours::panel)) << centre.toDisplayString (true);
        }
        // The band menu's header is in the accent.
        const auto bandMenu = paintedMenu (p.view.menuFor (3), p.view);
        // The band menu must contain at least one pixel within 8 of the skin's accent.
        EXPECT_TRUE (anyPixel (bandMenu, bandMenu.getBounds(), [&] (juce::Colour c) { return near (c, accent, 8); }));

        p.askPresetName();
        auto* dialog = p.presetNameDialog();
        ASSERT_NE (dialog, nullptr);
        const auto picture = dialog->createComponentSnapshot (dialog->getLocalBounds(), true, 1.0f);
        // The dialog's background, sampled near its right edge a third of the way down, is the
        // panel colour.
        EXPECT_TRUE (near (picture.getPixelAt (picture.getWidth() - 6, picture.getHeight() / 3), panelColours::panel));
        auto* field = dialog->getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        // The name field opens with the current preset name selected, so typing replaces it.
        EXPECT_EQ (field->getHighlightedText(), "Init") << "the current name is not selected";
        // The dialog is closed and the loop pumped before the editor is destroyed.
        dialog->exitModalState (0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        editor.reset();
    }
    skinIndex() = 0;
}

TEST_F (EditorFixture, PreviousAndNextStepThroughThePresets)
{
    // In the menu's order: the first group's first preset, the last group's last.
    openEditor();
    // Next from "Init" goes to the first preset in menu order; previous from the first wraps to
    // the last, and next from the last wraps back to the first.
    panel().nextIcon.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (processor->state().getPresetName(), "Resonator Blend");
    panel().previousIcon.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (processor->state().getPresetName(), "Zephyr Freeze Bed");
    panel().nextIcon.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (processor->state().getPresetName(), "Resonator Blend");
}

TEST_F (EditorFixture, ThePresetMenuListsFactoryAndUserPresets)
{
    openEditor();
    auto menu = panel().presetMenu();
    juce::StringArray top;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        top.add (it.getItem().text);
    // At the top level a separator shows as an empty text between "Save..." and the two groups.
    EXPECT_EQ (top, juce::StringArray ({ "Save...", "", "Factory presets", "User" }));

    const auto* none = findMenuItem (menu, "(no presets yet)");
    ASSERT_NE (none, nullptr);
    // With no user presets the placeholder, Rename and Delete are present but disabled, while Save
    // and Show folder stay available.
    EXPECT_FALSE (none->isEnabled);
    EXPECT_NE (findMenuItem (menu, "Save preset..."), nullptr);
    EXPECT_NE (findMenuItem (menu, "Show folder"), nullptr);
    for (const auto* empty : { "Rename...", "Delete..." })
    {
        const auto* item = findMenuItem (menu, empty);
        ASSERT_NE (item, nullptr) << empty;
        EXPECT_FALSE (item->isEnabled) << empty << " with no user presets";
    }

    ASSERT_TRUE (runMenuItem (menu, "Unreal Angel"));
    EXPECT_EQ (processor->state().getPresetName(), "Unreal Angel");

    // The name is saved trimmed: the menu lists "Mine" and the box shows "Mine", not the spaced
    // text.
    ASSERT_EQ (panel().savePreset ("  Mine  ").status, PresetLibrary::SaveResult::saved);
    menu = panel().presetMenu();
    EXPECT_EQ (findMenuItem (menu, "(no presets yet)"), nullptr);
    EXPECT_NE (findMenuItem (menu, "Mine"), nullptr);
    panel().presetBox.timerCallback();
    EXPECT_EQ (panel().presetBox.shownText, "Mine");
}

TEST_F (EditorFixture, ThePresetMenuGroupsTheFactoryPresetsAndTicksTheCurrentOne)
{
    openEditor();
    ASSERT_TRUE (runMenuItem (panel().presetMenu(), "Room Hit"));
    const auto menu = panel().presetMenu();

    // The groups under "Factory presets", and what each holds.
    const auto* factory = findMenuItem (menu, "Factory presets");
    ASSERT_NE (factory, nullptr);
    ASSERT_NE (factory->subMenu, nullptr);
    // The tick runs down the path to the loaded preset: the "Factory presets" item, the "Room"
    // group, and only "Room Hit" inside it.
    EXPECT_TRUE (factory->isTicked);
    juce::StringArray groups;
    int listed = 0;
    for (juce::PopupMenu::MenuItemIterator it (*factory->subMenu); it.next();)
    {
        const auto& group = it.getItem();
        groups.add (group.text);
        ASSERT_NE (group.subMenu, nullptr) << group.text;
        for (juce::PopupMenu::MenuItemIterator preset (*group.subMenu); preset.next();)
        {
            ++listed;
            const auto& item = preset.getItem();
            // Each preset in a named group starts with the group's name and a space; "More" holds
            // the rest and is exempt.
            if (group.text != "More")
            {
                EXPECT_TRUE (item.text.startsWith (group.text + " ")) << item.text << " in " << group.text;
            }
            EXPECT_EQ (item.isTicked, item.text == "Room Hit") << item.text;
        }
        EXPECT_EQ (group.isTicked, group.text == "Room") << group.text;
    }
    EXPECT_EQ (groups, juce::StringArray ({ "Resonator", "Room", "Unreal", "Warm", "More" }));
    // Counting every leaf shows that each factory preset appears exactly once across the groups.
    EXPECT_EQ (listed, PresetLibrary::factoryPresetNames().size()); // every factory preset, once

    // "Save..." at the top opens the save dialog.
    ASSERT_TRUE (runMenuItem (menu, "Save..."));
    EXPECT_NE (panel().presetNameDialog(), nullptr);
}

TEST_F (EditorFixture, AFailedSaveSaysWhereItCouldNotWriteAndKeepsTheMark)
{
    // A file where the preset folder should be: nothing can be written there.
    const auto folder = PresetLibrary::defaultUserFolder();
    // The parent is created so that the file can be written where the preset folder belongs.
    folder.getParentDirectory().createDirectory();
    ASSERT_TRUE (folder.replaceWithText ("in the way"));

    openEditor();
    test::setParameter (*processor, "mix", 33.0f);
    const auto result = panel().savePreset ("Blocked");
    // With a file in the way the save must fail, and the dialog must name that path.
    EXPECT_EQ (result.status, PresetLibrary::SaveResult::failed);

    auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Save preset");
    EXPECT_EQ (box->getDescription(), "Save preset. Could not save: " + folder.getFullPathName()
                                          + " is a file, where the presets folder should be.");
    // The alert is closed and the loop pumped so it does not stay modal for later tests.
    box->exitModalState (0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    panel().presetBox.timerCallback();
    // A failed save keeps the unsaved mark under the new name.
    EXPECT_EQ (panel().presetBox.shownText, "Blocked *");
    // The blocking file is removed so later tests can create the folder.
    folder.deleteFile();
}

namespace
{
    /** Presses a dialog's button by its text, as a click does. */
    bool pressButton (juce::AlertWindow* dialog, const juce::String& text)
    {
        // Returns false for a missing dialog or when no button has that text. After a click it
        // pumps the loop for 50 ms so the button's handlers have run before the caller looks
        // again.
        if (dialog == nullptr)
            return false;
        for (auto* child : dialog->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
            {
                b->triggerClick();
                juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
                return true;
            }
        return false;
    }
} // namespace

// A user preset takes a factory preset's name only after a question, and the
// menu then ticks the one loaded, each in its own group.
TEST_F (EditorFixture, AFactoryNameIsAskedAboutAndTheMenuTicksTheOneLoaded)
{
    // The first pass answers Cancel, the second Save, both for the factory name "Room Hit". No
    // file exists until the question has been answered with Save.
    openEditor();
    const auto file = PresetLibrary::defaultUserFolder().getChildFile ("Room Hit.vtpreset");
    for (const auto* answer : { "Cancel", "Save" })
    {
        SCOPED_TRACE (answer);
        panel().askPresetName ("Room Hit", {});
        ASSERT_TRUE (pressButton (panel().presetNameDialog(), "Save"));
        auto* question = panel().presetQuestion();
        ASSERT_NE (question, nullptr) << "saved under a factory name without a word";
        EXPECT_TRUE (question->getDescription().contains ("factory preset")) << question->getDescription();
        EXPECT_FALSE (file.exists());
        ASSERT_TRUE (pressButton (question, answer));
        if (juce::String (answer) == "Cancel")
        {
            EXPECT_FALSE (file.exists());
            // Cancel returns to the name dialog, which the test then closes so the next pass
            // starts clean.
            ASSERT_NE (panel().presetNameDialog(), nullptr) << "Cancel goes back to the name";
            panel().presetNameDialog()->exitModalState (0);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }
    }
    EXPECT_TRUE (file.existsAsFile());

    // Walks each top-level submenu recursively (the second iterator argument) and notes where a
    // ticked "Room Hit" appears.
    const auto tickedRoomHits = [this]
    {
        juce::StringArray ticked;
        const auto menu = panel().presetMenu();
        for (const auto* top : { "Factory presets", "User" })
            for (juce::PopupMenu::MenuItemIterator it (*findMenuItem (menu, top)->subMenu, true); it.next();)
                if (it.getItem().text == "Room Hit" && it.getItem().isTicked)
                    ticked.add (top);
        return ticked;
    };
    // After saving, the user copy is the one loaded, so only the "User" entry is ticked. Loading
    // the factory preset moves the tick to the factory entry.
    EXPECT_EQ (tickedRoomHits(), juce::StringArray ({ "User" }));
    ASSERT_TRUE (processor->presets().loadFactory (PresetLibrary::factoryPresetNames().indexOf ("Room Hit")));
    EXPECT_EQ (tickedRoomHits(), juce::StringArray ({ "Factory presets" }));
}

// Rename... and Delete... list the user presets; Delete asks first, Rename
// keeps its dialog open with the reason for a name the rules refuse.
TEST_F (EditorFixture, UserPresetsAreRenamedAndDeletedFromTheMenu)
{
    openEditor();
    ASSERT_EQ (panel().savePreset ("Mine").status, PresetLibrary::SaveResult::saved);
    ASSERT_EQ (panel().savePreset ("Other").status, PresetLibrary::SaveResult::saved);
    const auto folder = PresetLibrary::defaultUserFolder();

    // Runs an item inside the Rename or Delete submenu, failing if that entry is disabled or has
    // no submenu.
    const auto runIn = [this] (const char* submenu, const char* name)
    {
        const auto menu = panel().presetMenu();
        const auto* item = findMenuItem (menu, submenu);
        return item != nullptr && item->isEnabled && item->subMenu != nullptr && runMenuItem (*item->subMenu, name);
    };

    ASSERT_TRUE (runIn ("Rename...", "Mine"));
    auto* dialog = panel().presetNameDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Other");
    // Renaming to the name of another user preset keeps the dialog open, titled "Rename preset",
    // with a reason that mentions "exists".
    ASSERT_TRUE (pressButton (dialog, "Rename"));
    dialog = panel().presetNameDialog();
    ASSERT_NE (dialog, nullptr) << "a taken name closed the dialog";
    EXPECT_TRUE (dialog->getName() == "Rename preset" && dialog->getDescription().contains ("exists")) << dialog->getDescription();
    dialog->getTextEditor ("name")->setText ("Renamed");
    ASSERT_TRUE (pressButton (dialog, "Rename"));
    EXPECT_EQ (panel().presetNameDialog(), nullptr);
    EXPECT_TRUE (folder.getChildFile ("Renamed.vtpreset").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Mine.vtpreset").exists());

    // Cancel keeps the preset file and Delete removes it. The question must appear before anything
    // is deleted.
    for (const auto* answer : { "Cancel", "Delete" })
    {
        ASSERT_TRUE (runIn ("Delete...", "Renamed"));
        ASSERT_NE (panel().presetQuestion(), nullptr) << "deleted without asking";
        ASSERT_TRUE (pressButton (panel().presetQuestion(), answer));
        EXPECT_EQ (folder.getChildFile ("Renamed.vtpreset").existsAsFile(), juce::String (answer) == "Cancel") << answer;
    }
    // The other preset is untouched by the rename and the delete.
    EXPECT_TRUE (folder.getChildFile ("Other.vtpreset").existsAsFile());
}

// A and B in the header: each plays its own sound, the copies copy, the lit
// one follows the state (an undo, a restore), and each move is one undo step.
TEST_F (EditorFixture, TheABButtonsSwitchAndCopyTheSoundsAsUndoSteps)
{
    openEditor();
    auto& p = panel();
    using Slot = PluginState::CompareSlot;
    // The playing sound is compared as the XML of the whole state with curves.
    const auto playing = [this] { return processor->state().stateWithCurves().toXmlString(); };
    const auto tick = [&p] { p.timerCallback(); };

    // A tick before capturing A includes whatever the first tick changes, so later comparisons
    // with A hold.
    tick();
    const auto a = playing();
    p.compareButtons[1].triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (processor->state().activeCompareSlot(), Slot::b);
    // Loading a preset while B is active changes B only; A must differ from it.
    ASSERT_TRUE (processor->presets().loadFactory (PresetLibrary::factoryPresetNames().indexOf ("Room Hit")));
    tick();
    const auto b = playing();
    ASSERT_NE (a, b);

    p.compareButtons[0].triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    tick();
    EXPECT_EQ (playing(), a);
    // Switching back to A is one undo step with its own tooltip, and undoing it brings back B and
    // lights B's button.
    EXPECT_EQ (p.undoIcon.getTooltip(), "Undo: switch to A");
    p.undo();
    tick();
    EXPECT_EQ (playing(), b);
    EXPECT_TRUE (p.compareButtons[1].getToggleState()) << "the lit sound did not follow the undo";
    EXPECT_FALSE (p.compareButtons[0].getToggleState());

    // Copying B to A is also an undo step. Switching to A afterwards plays B's sound, showing the
    // copy replaced A.
    p.copyBToA.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    tick();
    EXPECT_EQ (p.undoIcon.getTooltip(), "Undo: copy B to A");
    p.compareButtons[0].triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (playing(), b) << "A is now a copy of B";
}

// A control that does nothing in the current settings is dimmed, and its
// tooltip says why first; when it counts again it is drawn as before.
TEST_F (EditorFixture, ControlsThatDoNothingAreDimmedAndSayWhy)
{
    openEditor();
    auto& p = panel();
    struct Case
    {
        float tonal, sync;
        const char* warp;
        const char* sync_;
        const char* feel;
    };
    // Sync 0 is Off, and 4 is one of its on values. Warp dims while Sync is on, Feel while Sync is
    // off, and Tonal on dims all three with the Tonal reason first.
    const Case cases[] = {
        { 0.0f, 0.0f, "", "", "No effect while Sync is Off" },
        { 0.0f, 4.0f, "No effect while Sync is on", "", "" },
        { 1.0f, 4.0f, "No effect while Tonal is on", "No effect while Tonal is on", "No effect while Tonal is on" },
        { 1.0f, 0.0f, "No effect while Tonal is on", "No effect while Tonal is on", "No effect while Tonal is on" },
    };
    const auto ownWarpTip = p.warpButton.getTooltip();
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("tonal " + juce::String (c.tonal) + ", sync " + juce::String (c.sync));
        test::setParameter (*processor, "tonal", c.tonal);
        test::setParameter (*processor, "sync", c.sync);
        p.timerCallback();
        const std::pair<juce::Component*, const char*> expected[] = { { &p.warpButton, c.warp }, { &p.syncBox, c.sync_ }, { &p.feelBox, c.feel } };
        for (const auto& [control, why] : expected)
        {
            const auto tip = dynamic_cast<juce::SettableTooltipClient*> (control)->getTooltip();
            if (juce::String (why).isEmpty())
            {
                EXPECT_EQ (control->getAlpha(), 1.0f) << control->getTitle();
                EXPECT_FALSE (tip.startsWith ("No effect")) << tip;
            }
            else
            {
                // A dimmed control is drawn below half opacity and its tooltip starts with the
                // reason. A control that counts is fully opaque and has no such prefix.
                EXPECT_LT (control->getAlpha(), 0.5f) << control->getTitle();
                EXPECT_TRUE (tip.startsWith (why)) << tip;
            }
        }
    }
    test::setParameter (*processor, "tonal", 0.0f);
    test::setParameter (*processor, "sync", 0.0f);
    p.timerCallback();
    // With both settings off again, Warp's tooltip is exactly what it was before any reason was
    // added.
    EXPECT_EQ (p.warpButton.getTooltip(), ownWarpTip);
}

} // namespace vantrel
