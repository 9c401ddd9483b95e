/*
 * Builds the whole control surface at a fixed logical size and ties each control to a processor
 * parameter through value tree attachments. It also wires the toolbar rows, the preset box, the
 * dice, undo and redo, and the A/B compare buttons. resized and layOutLowerArea place everything
 * in logical coordinates. A 100 ms timer pulls state the panel does not own: the history, the
 * compare slot, the mix lock, the loud caution, dimmed controls and the shared skin. The panel
 * keeps the keyboard focus for its shortcuts, and its own look-and-feel is recoloured by
 * applySkin.
 */
#include "editor/VantrelPanel.h"

#include "editor/CurvePages.h"
#include "editor/PanelColours.h"
#include "editor/Randomiser.h"
#include "editor/Skins.h"
#include "state/ValueText.h"

namespace vantrel
{
namespace
{
    // One knob's parameter id and caption; entry k serves knobs[k] and knobTooltips[k], so the
    // three lists must stay in the same order.
    struct KnobSpec
    {
        const char* parameterId;
        const char* caption;
    };

    // The eight continuous controls, in the order they are built and laid out.
    constexpr KnobSpec knobSpecs[] = {
        { "scale", "Scale" }, { "feedback", "Feedback" }, { "smoothing", "Smooth" }, { "morph", "Morph" },
        { "hp", "HP" },       { "output", "Output" },     { "width", "Width" },      { "mix", "Mix" },
    };

    // Indices into knobSpecs (width and mix), which get their own styles and places;
    // layOutLowerArea puts only the first six in the knob row.
    constexpr int widthKnob = 6;
    constexpr int mixKnob = 7;

    // One text serves the caution icon's tooltip and description and the red label.
    const char* const cautionText = "Release + Tonal is very loud: lower Output";

    // Tooltips for the controls whose caption does not explain itself.
    const char* const knobTooltips[] = {
        "Scales every band's delay time; below 0 the Delay curve plays mirrored",
        "How much of each echo is fed back into its band",
        "How long a band takes to move to a new delay time",
        "Blends through the eight curve slots: 0 % plays slot 1, 100 % slot 8",
        "High-pass on the echoes: removes their low end below this frequency",
        "Output level",
        "Stereo width of the echoes: 0 % mono, 100 % as drawn, 200 % wider",
        "Share of the echoes in the output",
    };
    // In toolButtons order, indexed by the same i when the tooltips are set.
    const char* const toolTooltips[] = {
        "Pencil: draw band values freehand; hold Shift for a level stroke",
        "Line: drag a straight line across the bands; hold Shift to keep it level",
        "Curve: pull the bands near the mouse smoothly toward it",
    };
} // namespace

VantrelPanel::VantrelPanel (VantrelProcessor& p) : processor (p), view (p)
{
    // Removed again in the destructor; until then every focus change in the process reaches
    // globalFocusChanged.
    juce::Desktop::getInstance().addFocusChangeListener (this);
    // Colours are put into lnf before it becomes the panel's look.
    applySkin();
    setLookAndFeel (&lnf);

    view.setTitle ("Band curves");
    addAndMakeVisible (view);

    juce::StringArray pageNames;
    for (const auto& page : curvePages)
        pageNames.add (page.name);
    // Pages form radio group 1. A click shows that page and gives every page button that page's
    // accent as its lit colour.
    addButtonRow (curveButtons.data(), (int) curveButtons.size(), 1, pageNames, [this] (int i)
                  {
                      view.page = i;
                      for (auto& b : curveButtons)
                          b.setColour (juce::TextButton::buttonOnColourId, BandView::accent (i));
                  });
    // Radio groups 2 (tools) and 3 (slots); as in every row, only the first button is lit, and its
    // handler is not run.
    addButtonRow (toolButtons.data(), 3, 2, { "Pencil", "Line", "Curve" }, [this] (int i) { view.tool = i; });
    addButtonRow (slotButtons.data(), 8, 3, { "1", "2", "3", "4", "5", "6", "7", "8" }, [this] (int i) { view.slot = i; });
    using Slot = PluginState::CompareSlot;
    // Group 4: switching plays the other sound; the timer relights the right button when the slot
    // changes elsewhere.
    addButtonRow (compareButtons.data(), 2, 4, { "A", "B" }, [this] (int i)
                  { processor.state().switchCompareSlot (i == 0 ? Slot::a : Slot::b); });
    compareButtons[0].setTitle ("Sound A");
    compareButtons[0].setTooltip ("A/B compare: play sound A (B is kept as it is)");
    compareButtons[1].setTitle ("Sound B");
    compareButtons[1].setTooltip ("A/B compare: play sound B (A is kept as it is)");
    copyAToB.setTitle ("Copy A to B");
    copyAToB.setTooltip ("Copy sound A over sound B");
    copyAToB.onClick = [this] { processor.state().copyCompareSlot (Slot::a); };
    copyBToA.setTitle ("Copy B to A");
    copyBToA.setTooltip ("Copy sound B over sound A");
    copyBToA.onClick = [this] { processor.state().copyCompareSlot (Slot::b); };
    addAndMakeVisible (copyAToB);
    addAndMakeVisible (copyBToA);

    // These titles are built from the button texts, so they must come after addButtonRow has set
    // them.
    for (auto& b : curveButtons)
        b.setTitle (b.getButtonText() + " curve");
    for (size_t i = 0; i < toolButtons.size(); ++i)
    {
        toolButtons[i].setTitle (toolButtons[i].getButtonText() + " tool");
        toolButtons[i].setTooltip (toolTooltips[i]);
    }
    for (auto& b : slotButtons)
    {
        b.setTitle ("Slot " + b.getButtonText());
        b.setTooltip ("Curve slot " + b.getButtonText() + ": show and draw its curves; Morph blends through the slots");
    }
    // curvePages is indexed alongside curveButtons and needs an entry for each button.
    for (size_t i = 0; i < curveButtons.size(); ++i)
        curveButtons[i].setTooltip (curvePages[i].tooltip);

    presetBox.textSource = [this] { return presetBoxText(); };
    presetBox.onClick = [this] { showPresets(); };
    presetBox.setTitle ("Preset");
    presetBox.setDescription ("The current preset; click for the preset menu");
    presetBox.setTooltip ("The current preset (* when changed): click to load or save a preset");
    // The box takes its text from presetBoxText on its own 200 ms timer, so the name and change
    // mark follow loads and edits.
    presetBox.startTimer (200);
    addAndMakeVisible (presetBox);

    previousIcon.setTooltip ("Previous preset");
    previousIcon.onClick = [this] { stepPreset (-1); };
    addAndMakeVisible (previousIcon);
    nextIcon.setTooltip ("Next preset");
    nextIcon.onClick = [this] { stepPreset (+1); };
    addAndMakeVisible (nextIcon);

    dice.setTooltip ("Randomize all parameters and every slot's curves; also clears every band's lock and bypass");
    dice.onClick = [this] { throwDice(); };
    addAndMakeVisible (dice);
    undoIcon.setTooltip ("Undo");
    undoIcon.onClick = [this] { undo(); };
    addAndMakeVisible (undoIcon);
    redoIcon.setTooltip ("Redo");
    redoIcon.onClick = [this] { redo(); };
    addAndMakeVisible (redoIcon);
    optionsButton.onClick = [this] { showOptions(); };
    optionsButton.setTooltip ("Curve tools (random, reset, interpolate), wave, grid snapping and skin");
    addAndMakeVisible (optionsButton);

    buildKnobs();

    lockIcon.setClickingTogglesState (true);
    lockIcon.setTooltip ("Lock Mix: the dice leaves it alone");
    // Starts from the processor's flag; the timer rereads it each tick, so a change made elsewhere
    // shows within 100 ms.
    lockIcon.setToggleState (processor.mixLocked.load(), juce::dontSendNotification);
    lockIcon.onClick = [this] { processor.mixLocked.store (lockIcon.getToggleState()); };
    addAndMakeVisible (lockIcon);

    // Each title is the tooltip up to its colon: "Lock Mix: the dice…" gives "Lock Mix", and
    // "Undo" without a colon stays whole. This runs before the timer adds step names to the undo
    // and redo tooltips.
    for (auto* icon : { &undoIcon, &redoIcon, &lockIcon, &previousIcon, &nextIcon })
        icon->setTitle (icon->getTooltip().upToFirstOccurrenceOf (":", false, false));
    dice.setTitle ("Randomize");

    buildToggles();
    buildBoxes();
    buildTimeAndDuck();
    buildMovement();

    caution.setTooltip (cautionText);
    caution.setTitle ("Caution");
    caution.setDescription (cautionText);
    addAndMakeVisible (caution);
    // String literal concatenation, so the version macro must expand to a string literal.
    titleArea.setTooltip ("Vantrel " VANTREL_VERSION);
    addAndMakeVisible (titleArea);
    cautionLabel.setText (cautionText, juce::dontSendNotification);
    cautionLabel.setFont (juce::Font (13.0f, juce::Font::bold));
    cautionLabel.setJustificationType (juce::Justification::topLeft);
    cautionLabel.setColour (juce::Label::textColourId, juce::Colour (0xFFFF5C5C));
    addAndMakeVisible (cautionLabel);

    // Runs after every child is added; a button added later, or one nested inside another
    // component, keeps its default focus.
    keepButtonsOutOfTheFocus();

    setSize (logicalWidth, logicalHeight);
    // One tick now, so the compare, undo, lock, caution and dimming states are right at the first
    // paint, not 100 ms later.
    timerCallback();
    startTimer (100);
}

void VantrelPanel::keepButtonsOutOfTheFocus()
{
    // Buttons and boxes act on the whole patch; one that kept the focus after a
    // click would fire again on the next Return or Space. The panel takes the
    // focus instead (a click on a button passes it up to here), and only text
    // fields take it from it.
    setWantsKeyboardFocus (true);
    // Only direct children are checked.
    for (auto* child : getChildren())
        if (dynamic_cast<juce::Button*> (child) != nullptr || dynamic_cast<juce::ComboBox*> (child) != nullptr)
            child->setWantsKeyboardFocus (false);
}

VantrelPanel::~VantrelPanel()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    // An open dialog outlives the panel only as a closing window, without its look.
    for (auto* dialog : { nameDialog.getComponent(), replaceDialog.getComponent(), questionDialog.getComponent(), messageBox.getComponent() })
    {
        // The pointers read null once a dialog has already gone.
        if (dialog != nullptr)
        {
            dialog->setLookAndFeel (nullptr);
            dialog->exitModalState (0);
        }
    }
    // Last, after no dialog can still paint with lnf.
    setLookAndFeel (nullptr);
}

// first must point to n consecutive buttons in one radio group. Each click runs handler with the
// button's index, then repaints the band view. The first button is lit without notification, so
// the model's starting state must already match index 0.
void VantrelPanel::addButtonRow (juce::TextButton* first, int n, int radioGroup, const juce::StringArray& texts,
                                 std::function<void (int)> handler)
{
    for (int i = 0; i < n; ++i)
    {
        auto& button = first[i];
        button.setButtonText (texts[i]);
        button.setClickingTogglesState (true);
        button.setRadioGroupId (radioGroup);
        button.onClick = [this, handler, i]
        {
            handler (i);
            view.repaint();
        };
        addAndMakeVisible (button);
    }
    // dontSendNotification: the handler is not called for this initial choice.
    first[0].setToggleState (true, juce::dontSendNotification);
}

// The attachment comes before showValueUnits so the slider already has the parameter's range and
// value when its text and wheel step are set.
void VantrelPanel::buildKnobs()
{
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        auto& knob = knobs[k];
        knob.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 16);
        knob.label.setText (knobSpecs[k].caption, juce::dontSendNotification);
        knob.label.setJustificationType (juce::Justification::centred);
        knob.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor.parameters, knobSpecs[k].parameterId, knob.slider);
        knob.slider.setTitle (knobSpecs[k].caption);
        knob.slider.setTooltip (knobTooltips[k]);
        // A drag with Shift (as producers expect) or Ctrl moves in fine steps.
        knob.slider.setVelocityModeParameters (1.0, 1, 0.0, true,
                                               (juce::ModifierKeys::Flags) (juce::ModifierKeys::ctrlAltCommandModifiers | juce::ModifierKeys::shiftModifier));
        showValueUnits (knob, knobSpecs[k].parameterId);
        addAndMakeVisible (knob.slider);
        addAndMakeVisible (knob.label);
    }

    // Mix is drawn as a vertical fader beside the lock icon; Width carries a "thin" property on
    // its component.
    knobs[mixKnob].slider.setSliderStyle (juce::Slider::LinearVertical);
    knobs[widthKnob].slider.getProperties().set ("thin", true);
}

void VantrelPanel::showValueUnits (Knob& knob, const char* parameterId)
{
    // The box shows the parameter's own text, which carries its unit, as
    // hosts show it; typed text is read with or without the unit, and text
    // that is not a number keeps the value as it is.
    auto* parameter = processor.parameters.getParameter (parameterId);
    // The parameter's label, such as "ms" or "Hz", used both for display choice and for reading
    // typed text.
    const auto unit = parameter->getLabel();
    auto& slider = knob.slider;

    // Audio frequencies read as the band view names them ("120 Hz", "4.4 kHz");
    // slow ones (the modulation rate) keep their decimals ("0.50 Hz").
    if (unit == "Hz" && processor.parameters.getParameterRange (parameterId).end >= 1000.0f)
        slider.textFromValueFunction = [] (double value) { return frequencyText (value); };
    else
        slider.textFromValueFunction = [parameter] (double value)
        { return parameter->getText (parameter->convertTo0to1 ((float) value), 0); };
    // On text that does not parse, the current value is returned, so setting it changes nothing.
    slider.valueFromTextFunction = [&slider, unit] (const juce::String& text)
    { return parseValueWithUnit (text, unit).value_or (slider.getValue()); };
    // Redraws the box with the new text function; the attachment had already filled it with the
    // default text.
    slider.updateText();
    // Empty for ids wheelStepFor does not list, leaving JUCE's wheel handling.
    slider.wheelStep = wheelStepFor (parameterId);
}

void VantrelPanel::buildToggles()
{
    // Stereo and Ping Pong show one bool parameter as two buttons, and only Ping Pong is attached.
    pingPongButton.setClickingTogglesState (true);
    pingPongAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.parameters, "pingPong", pingPongButton);
    // Stereo is lit exactly when Ping Pong is off, whatever changed the parameter.
    pingPongButton.onStateChange = [this]
    { stereoButton.setToggleState (! pingPongButton.getToggleState(), juce::dontSendNotification); };
    // Stereo does not toggle itself; its click turns Ping Pong off synchronously so the attachment
    // writes the parameter, and Stereo lights through the state change above. With Ping Pong
    // already off, nothing changes.
    stereoButton.onClick = [this] { pingPongButton.setToggleState (false, juce::sendNotificationSync); };
    stereoButton.setToggleState (! pingPongButton.getToggleState(), juce::dontSendNotification);
    stereoButton.setTooltip ("Stereo: each band's echoes stay where its Pan curve places them");
    pingPongButton.setTooltip ("Ping Pong: the echoes bounce between left and right");
    addAndMakeVisible (stereoButton);
    addAndMakeVisible (pingPongButton);

    juce::TextButton* toggles[] = { &warpButton, &releaseButton, &tonalButton, &inKeyButton };
    const char* texts[] = { "Warp", "Release", "Tonal", "In-key" };
    const char* ids[] = { "warp", "release", "tonal", "inKey" };
    const char* tips[] = {
        "Shortens the delay range from 1 s to 100 ms, for flams, chorus and combs",
        "With Tonal on: every band rings out for the same time, whatever its pitch",
        "Turns the band delays into pitched resonances; the Delay curve sets each band's pitch",
        "On: a band moves to a new delay by crossfading, so its echoes keep their pitch; off: it glides and bends",
    };
    // The loop runs over toggleAttachments, so that array must not be longer than the four lists
    // above.
    for (size_t i = 0; i < toggleAttachments.size(); ++i)
    {
        toggles[i]->setButtonText (texts[i]);
        toggles[i]->setTooltip (tips[i]);
        toggles[i]->setClickingTogglesState (true);
        toggleAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor.parameters, ids[i], *toggles[i]);
        addAndMakeVisible (*toggles[i]);
    }
}

void VantrelPanel::buildBoxes()
{
    // A choice parameter as a box with its caption above it.
    auto addBox = [this] (juce::ComboBox& box, juce::Label& label, const juce::StringArray& items,
                          const char* parameterId, const char* title, const char* caption, const char* tip)
    {
        // Items are added before the attachment exists, so it can select the parameter's current
        // choice; their order must follow the parameter's choices, since the selection is matched
        // by item index.
        box.addItemList (items, 1);
        box.setTooltip (tip);
        auto attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            processor.parameters, parameterId, box);
        box.setTitle (title);
        label.setText (caption, juce::dontSendNotification);
        addAndMakeVisible (box);
        addAndMakeVisible (label);
        return attachment;
    };

    filterAttachment = addBox (filterBox, filterLabel, { "Soft", "Hard", "Lineal" }, "filter", "Filter", "FILTER",
                               "Band split: Soft overlaps the bands gently, Hard cuts them steeply, "
                               "Lineal keeps the phase but adds latency");
    processingAttachment = addBox (processingBox, processingLabel, { "Clean", "Saturate" }, "processing",
                                   "Processing", "PROCESSING",
                                   "Clean leaves the echoes as they are; Saturate warms them with soft clipping");
}

void VantrelPanel::buildTimeAndDuck()
{
    // Items come from the parameter's own choice list, stopping at its end or at the first null;
    // the caption is syncLabel for syncBox and feelLabel otherwise, so this helper serves only
    // these two boxes.
    auto attachBox = [this] (juce::ComboBox& box, const char* parameterId, const char* title, const char* tip)
    {
        const auto* spec = findParameter (parameterId);
        for (int i = 0; i < (int) spec->choices.size() && spec->choices[(size_t) i] != nullptr; ++i)
            box.addItem (spec->choices[(size_t) i], i + 1);
        box.setTitle (title);
        box.setTooltip (tip);
        auto& caption = &box == &syncBox ? syncLabel : feelLabel;
        caption.setText (title, juce::dontSendNotification);
        caption.setJustificationType (juce::Justification::centredRight);
        caption.setBorderSize ({ 1, 2, 1, 4 });
        addAndMakeVisible (caption);
        addAndMakeVisible (box);
        return std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (processor.parameters,
                                                                                          parameterId, box);
    };
    syncAttachment = attachBox (syncBox, "sync", "Sync",
                                "Sync: echo times in note values at the song's tempo; at Scale 100 a full bar is one note");
    feelAttachment = attachBox (feelBox, "syncFeel", "Feel", "Feel of the synced note: straight, dotted or triplet");
    // Shown when the box has no item selected.
    syncBox.setTextWhenNothingSelected ("Sync");

    buildBar (duck, "duck", "Duck", "Turns the echoes down while the input plays, and back up when it pauses");
}

void VantrelPanel::buildBar (Knob& bar, const char* parameterId, const char* caption, const char* tooltip)
{
    // A flat bar with its value on the left; showValueUnits sets its text after the attachment has
    // given it the range.
    bar.slider.setSliderStyle (juce::Slider::LinearBar);
    bar.slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 60, 22);
    bar.label.setText (caption, juce::dontSendNotification);
    bar.label.setJustificationType (juce::Justification::centredRight);
    bar.attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters,
                                                                                              parameterId, bar.slider);
    bar.slider.setTitle (caption);
    bar.slider.setTooltip (tooltip);
    showValueUnits (bar, parameterId);
    addAndMakeVisible (bar.label);
    addAndMakeVisible (bar.slider);
}

void VantrelPanel::buildMovement()
{
    buildBar (modRate, "modRate", "Mod rate", "How fast the echo times drift, like a tape machine's wow");
    buildBar (modDepth, "modDepth", "Mod depth",
              "How far the echo times drift: at 100 % each band swings 5 ms, or 2 % of its delay if less");
    freezeButton.setClickingTogglesState (true);
    freezeButton.setTitle ("Freeze");
    freezeButton.setTooltip ("Freeze: the echoes loop what they hold while the input plays on dry; off lets them fade");
    freezeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (processor.parameters,
                                                                                                "freeze", freezeButton);
    addAndMakeVisible (freezeButton);
}

//==============================================================================
void VantrelPanel::resized()
{
    // All places are logical: the editor scales the panel, so w and h are normally 960 and 600.
    const int w = getWidth();
    const int h = getHeight();

    titleArea.setBounds (18, 6, 330, 30);
    auto header = juce::Rectangle<int> (16, 8, w - 32, 30);
    // The header is filled from the right: redo, undo, tools, the copies, then A and B.
    redoIcon.setBounds (header.removeFromRight (30));
    header.removeFromRight (4);
    undoIcon.setBounds (header.removeFromRight (30));
    // The drawing tools sit in the header, left of Undo and Redo, so the page
    // buttons have the toolbar's left end to themselves.
    header.removeFromRight (16);
    // Last to first because each takes from the right end, which leaves Pencil leftmost.
    for (int i = (int) toolButtons.size() - 1; i >= 0; --i)
        toolButtons[(size_t) i].setBounds (header.removeFromRight (64).reduced (2, 1));
    // A/B compare left of the tools: the copies, then the two sounds.
    header.removeFromRight (18);
    // Taken from the right, so B to A ends right of A to B, and B right of A.
    copyBToA.setBounds (header.removeFromRight (52).reduced (2, 1));
    copyAToB.setBounds (header.removeFromRight (52).reduced (2, 1));
    header.removeFromRight (6);
    compareButtons[1].setBounds (header.removeFromRight (32).reduced (2, 1));
    compareButtons[0].setBounds (header.removeFromRight (32).reduced (2, 1));

    auto toolbar = juce::Rectangle<int> (16, 46, w - 32, 28);
    auto placeRow = [&toolbar] (juce::TextButton* first, int n, int cellWidth)
    {
        for (int i = 0; i < n; ++i)
            first[i].setBounds (toolbar.removeFromLeft (cellWidth).reduced (2, 0));
    };
    placeRow (curveButtons.data(), (int) curveButtons.size(), 64);
    // The slot buttons and everything right of them keep their places.
    constexpr int slotRowLeft = 368;
    // Slots start at x 368 unless the page buttons reach past 352, then 16 pixels after them;
    // pages ending at 272 still leave the slots at 368.
    toolbar.setLeft (std::max (toolbar.getX() + 16, slotRowLeft));
    placeRow (slotButtons.data(), 8, 30);
    toolbar.removeFromLeft (10);

    // Options, dice and Next are taken from the right, Previous from the left, and the preset box
    // takes whatever width is left between them.
    optionsButton.setBounds (toolbar.removeFromRight (90));
    toolbar.removeFromRight (8);
    dice.setBounds (toolbar.removeFromRight (32).withSizeKeepingCentre (32, 32));
    toolbar.removeFromRight (8);
    nextIcon.setBounds (toolbar.removeFromRight (26));
    previousIcon.setBounds (toolbar.removeFromLeft (26));
    presetBox.setBounds (toolbar.reduced (2, 0));

    // The band view takes y 86 to 386; paint draws the divider at y 400, and the lower area starts
    // at 418.
    view.setBounds (16, 86, w - 32, 300);

    // 426 = 418 + an 8 pixel bottom margin; at height 600 the lower area is 174 high.
    layOutLowerArea ({ 16, 418, w - 32, h - 426 });
}

void VantrelPanel::layOutLowerArea (juce::Rectangle<int> area)
{
    // A quarter of the lower area's height; at 174 high each row is 43 pixels.
    const int r = area.getHeight() / 4;

    auto left = area.removeFromLeft (130);
    left.removeFromTop (10);
    filterLabel.setBounds (left.removeFromTop (22));
    filterBox.setBounds (left.removeFromTop (26));
    left.removeFromTop (14);
    processingLabel.setBounds (left.removeFromTop (22));
    processingBox.setBounds (left.removeFromTop (26));
    left.removeFromTop (8);
    cautionLabel.setBounds (left.removeFromTop (40));

    // Columns are taken from both ends: filter column 130 left, Mix 80 right, then toggles 132 and
    // stereo 100; at width 960 the knobs share 486 pixels.
    auto right = area.removeFromRight (80);
    auto topRow = right.removeFromTop (20);
    lockIcon.setBounds (topRow.removeFromLeft (20));
    knobs[mixKnob].label.setBounds (topRow.removeFromLeft (40));
    knobs[mixKnob].slider.setBounds (right);

    auto toggleColumn = area.removeFromRight (132).reduced (6, 0);
    auto toggleCells = toggleColumn.removeFromLeft (88);
    juce::TextButton* toggles[] = { &warpButton, &releaseButton, &tonalButton, &inKeyButton };
    for (auto* toggle : toggles)
        toggle->setBounds (toggleCells.removeFromTop (r).reduced (0, 3));
    // The caution icon stands in the 32 pixel strip right of the toggles, over rows two and three,
    // beside Release and Tonal, whose pairing it warns about.
    caution.setBounds (toggleColumn.withY (toggleColumn.getY() + r).withHeight (2 * r));

    auto stereoColumn = area.removeFromRight (100).reduced (6, 0);
    stereoButton.setBounds (stereoColumn.removeFromTop (r).reduced (0, 3));
    pingPongButton.setBounds (stereoColumn.removeFromTop (r).reduced (0, 3));
    knobs[widthKnob].label.setBounds (stereoColumn.removeFromTop (18));
    knobs[widthKnob].slider.setBounds (stereoColumn);

    // Six knob cells of width c; 486 / 6 gives 81, and a cell is c + 34 high, centred: top = 418 +
    // (174 − 115) / 2 = 447.
    const int c = area.getWidth() / 6;
    const int top = area.getY() + (area.getHeight() - c - 34) / 2;

    // The row above the knob captions: Sync and Feel over Scale and Feedback,
    // Duck over HP and Output.
    const int row = area.getY() + 3;
    const int afterSync = placeCaptionedBox (syncLabel, syncBox, area.getX(), row, 22);
    placeCaptionedBox (feelLabel, feelBox, afterSync + 4, row, 22);
    // With c at 81, the bar runs from x 297 to 400 and ends inside the HP cell, which spans 340 to
    // 421 once the 16 pixel area offset is added.
    duck.slider.setBounds (area.getX() + 3 * c + c / 2 + 14, row, 3 * c / 2 - 18, 22);
    const auto duckCaption = (int) std::ceil (duck.label.getFont().getStringWidthFloat (duck.label.getText()))
                             + duck.label.getBorderSize().getLeftAndRight();
    // The caption is measured to its text plus border and ends 4 pixels left of the bar.
    duck.label.setBounds (duck.slider.getX() - 4 - duckCaption, row, duckCaption, 22);
    for (int k = 0; k < 6; ++k)
    {
        auto cell = juce::Rectangle<int> (area.getX() + k * c, top, c, c + 34);
        knobs[(size_t) k].label.setBounds (cell.removeFromTop (20));
        // Caption on top, and the slider's c + 14 height leaves room for its value box.
        knobs[(size_t) k].slider.setBounds (cell.reduced (4, 0).withHeight (c + 14));
    }

    // The row under the knobs, mirroring the one above them: Mod rate and Mod
    // depth as bars with their captions, Freeze at the right end over Output.
    const int under = top + c + 34 + 5;
    // At the logical size, under is 567 and the area ends at 592, so the row is 22 high; on less
    // room it shrinks and never goes below 0.
    const int underHeight = std::max (0, std::min (22, area.getBottom() - under));
    const int barWidth = 3 * c / 2 - 18;
    const int afterRate = placeCaptionedBar (modRate, area.getX(), under, barWidth, underHeight);
    placeCaptionedBar (modDepth, afterRate + 14, under, barWidth, underHeight);
    // Over the sixth cell (Output), inset 4 pixels each side.
    freezeButton.setBounds (area.getX() + 6 * c - c + 4, under, c - 8, underHeight);
}

// Sizes the caption to its text and border and puts the bar 4 pixels to its right; it returns the
// bar's right edge so the next pair can follow.
int VantrelPanel::placeCaptionedBar (Knob& bar, int x, int y, int barWidth, int height)
{
    const auto captionWidth = (int) std::ceil (bar.label.getFont().getStringWidthFloat (bar.label.getText()))
                              + bar.label.getBorderSize().getLeftAndRight();
    bar.label.setBounds (x, y, captionWidth, height);
    bar.slider.setBounds (x + captionWidth + 4, y, barWidth, height);
    return bar.slider.getRight();
}

// Returns the box's right edge, so Feel can follow Sync.
int VantrelPanel::placeCaptionedBox (juce::Label& caption, juce::ComboBox& box, int x, int y, int height)
{
    const auto captionWidth = caption.getFont().getStringWidthFloat (caption.getText())
                              + (float) caption.getBorderSize().getLeftAndRight();
    caption.setBounds (x, y, (int) std::ceil (captionWidth), height);

    // The box's text sits left of a 30 pixel arrow zone, inside the label's border.
    box.setBounds (caption.getRight() + 2, y, 0, height);
    const auto font = getLookAndFeel().getComboBoxFont (box);
    float longest = 0.0f;
    for (int i = 0; i < box.getNumItems(); ++i)
        longest = std::max (longest, font.getStringWidthFloat (box.getItemText (i)));
    // The box fits its widest item: text width + 30 for the arrow + 2 + 10 of border.
    box.setSize ((int) std::ceil (longest) + 30 + 2 + 10, height);
    return box.getRight();
}

void VantrelPanel::paint (juce::Graphics& g)
{
    g.fillAll (panelColours::bg);

    // The title is painted in the accent of page 0 and repainted through applySkin's look change.
    const auto accent = BandView::accent (0);
    juce::AttributedString title;
    title.setJustification (juce::Justification::bottomLeft);
    title.append ("Vantrel", juce::Font (24.0f, juce::Font::bold), accent);
    title.append ("   multi-band echo by Ostrilo", juce::Font (15.0f, juce::Font::bold), accent);
    title.draw (g, { 18.0f, 6.0f, 500.0f, 30.0f });

    // Only when the divider has positive length, from x 16 to width − 16.
    if (getWidth() - 16 > 16)
    {
        g.setColour (panelColours::line);
        g.drawHorizontalLine (400, 16.0f, (float) (getWidth() - 16));
    }
}

void VantrelPanel::timerCallback()
{
    // Polled every tick with whether a mouse button is held.
    processor.history().poll (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());

    showWhatHasNoEffect();

    // The sound that plays is lit (an undo, a restore or the host can change it).
    const auto playing = processor.state().activeCompareSlot() == PluginState::CompareSlot::a ? 0 : 1;
    // Setting the right button on releases the other through the radio group; the check avoids
    // touching it every tick.
    if (! compareButtons[(size_t) playing].getToggleState())
        compareButtons[(size_t) playing].setToggleState (true, juce::dontSendNotification);

    auto& history = processor.history();
    undoIcon.setEnabled (history.canUndo());
    redoIcon.setEnabled (history.canRedo());
    // Tooltips are rebuilt only when the history's revision moves, such as "Undo: " followed by
    // the step's name.
    if (history.revision() != namedHistoryRevision)
    {
        // The icons name the step they take back or bring again.
        namedHistoryRevision = history.revision();
        const auto undoName = history.undoStepName(), redoName = history.redoStepName();
        undoIcon.setTooltip (undoName.isEmpty() ? juce::String ("Undo") : "Undo: " + undoName);
        redoIcon.setTooltip (redoName.isEmpty() ? juce::String ("Redo") : "Redo: " + redoName);
    }
    lockIcon.setToggleState (processor.mixLocked.load(), juce::dontSendNotification);

    const auto raw = [this] (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); };
    // Both switches read as on above 0.5.
    const bool loud = raw ("tonal") > 0.5f && raw ("release") > 0.5f;
    caution.setVisible (loud);
    cautionLabel.setVisible (loud);

    // The skin index is process-wide, so a skin chosen in any panel reaches this one within a
    // tick.
    if (appliedSkin != skinIndex())
        applySkin();
}

bool VantrelPanel::keyPressed (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    // commandModifier is Cmd on macOS and Ctrl elsewhere; keys other than these return false and
    // go on to the parent.
    if (key == juce::KeyPress ('z', command, 0))
        undo();
    else if (key == juce::KeyPress ('z', command | shift, 0) || key == juce::KeyPress ('y', command, 0))
        redo();
    else
        return false;

    return true;
}

void VantrelPanel::focusGained (FocusChangeType cause)
{
    // A click on a control closes the box instead (the band view sees the
    // focus move), so only focus that returns by itself is passed on.
    if (cause != focusChangedByMouseClick && view.entryBox().isVisible())
        view.entryBox().grabKeyboardFocus();
}

void VantrelPanel::showWhatHasNoEffect()
{
    // Tonal mode sets every band's time from its pitch, so Warp, Sync and
    // Feel do nothing there; with Sync on, Warp's range does nothing; with
    // Sync off, Feel does nothing. Such a control is dimmed (still usable, for
    // when it counts again) and its tooltip says why.
    const auto raw = [this] (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); };
    // The raw value of a choice parameter is its index, so any Sync choice past the first counts
    // as synced.
    const bool tonal = raw ("tonal") > 0.5f;
    const bool synced = raw ("sync") > 0.5f;
    struct Control
    {
        juce::Component& component;
        juce::SettableTooltipClient& tip;
        juce::String why;
    };
    // With Sync off and Tonal off, Feel reads "No effect while Sync is Off. Feel of the synced
    // note: …"; Tonal outranks Sync for Warp.
    const Control controls[] = {
        { warpButton, warpButton, tonal ? "No effect while Tonal is on" : synced ? "No effect while Sync is on" : "" },
        { syncBox, syncBox, tonal ? "No effect while Tonal is on" : "" },
        { syncLabel, syncLabel, tonal ? "No effect while Tonal is on" : "" },
        { feelBox, feelBox, tonal ? "No effect while Tonal is on" : ! synced ? "No effect while Sync is Off" : "" },
        { feelLabel, feelLabel, tonal ? "No effect while Tonal is on" : ! synced ? "No effect while Sync is Off" : "" },
    };
    for (const auto& c : controls)
    {
        auto& own = c.component.getProperties();
        // Each control's own tooltip is saved once, on the first tick, so reasons never pile up; a
        // tooltip set on these controls later is replaced by the saved one.
        if (! own.contains ("ownTooltip"))
            own.set ("ownTooltip", c.tip.getTooltip());
        const auto ownTip = own["ownTooltip"].toString();
        const auto tip = c.why.isEmpty() ? ownTip : c.why + (ownTip.isEmpty() ? juce::String() : ". " + ownTip);
        // Set only when different, so an unchanged tooltip is not reset every tick.
        if (c.tip.getTooltip() != tip)
            c.tip.setTooltip (tip);
        c.component.setAlpha (c.why.isEmpty() ? 1.0f : 0.4f);
    }
}

void VantrelPanel::globalFocusChanged (juce::Component* focusedComponent)
{
    // Focus that went nowhere, or to the window around the panel (where a
    // menu shown inside the window leaves it), reaches only that window,
    // which knows none of the panel's shortcuts. An open dialog keeps the
    // focus it gives itself.
    const bool lost = focusedComponent == nullptr || (focusedComponent != this && focusedComponent->isParentOf (this));
    // Nothing is done while a modal component runs or the panel is hidden.
    if (! lost || ! isShowing() || juce::Component::getCurrentlyModalComponent() != nullptr)
        return;
    // Only when the window itself has the system focus, so the panel never takes focus from
    // another application.
    if (auto* peer = getPeer(); peer != nullptr && peer->isFocused())
        grabKeyboardFocus();
}

void VantrelPanel::undo()
{
    processor.history().undo();
    // The band view shows curves the history may have changed, so it is repainted at once, not on
    // the next tick.
    view.repaint();
}

void VantrelPanel::redo()
{
    processor.history().redo();
    view.repaint();
}

void VantrelPanel::throwDice()
{
    // The pips are only the icon's face and come from the system generator, so the settings depend
    // on the seeded generator alone.
    dice.pips = 1 + juce::Random::getSystemRandom().nextInt (6);
    dice.repaint();

    juce::Random random;
    random.setSeedRandomly();
    // The shown page's kind decides whether Level or Decay is thrown as well.
    randomiseSettings (processor, random, curvePage (view.page).kind);
    view.repaint();
}

void VantrelPanel::keepMenusInsideWindow (bool inside)
{
    lnf.menusInsideWindow = inside;
}

void VantrelPanel::applySkin()
{
    using namespace panelColours;
    // Stored first so the timer's comparison sees this skin as applied.
    appliedSkin = skinIndex();
    const auto accent = BandView::accent (0);

    lnf.setColour (juce::TextButton::buttonColourId, panel);
    lnf.setColour (juce::TextButton::buttonOnColourId, accent);
    lnf.setColour (juce::TextButton::textColourOffId, text);
    lnf.setColour (juce::TextButton::textColourOnId, bg);
    lnf.setColour (juce::ComboBox::outlineColourId, line);
    lnf.setColour (juce::ComboBox::backgroundColourId, panel);
    lnf.setColour (juce::Slider::rotarySliderFillColourId, accent);
    lnf.setColour (juce::Slider::rotarySliderOutlineColourId, line);
    lnf.setColour (juce::Slider::thumbColourId, text);
    lnf.setColour (juce::Slider::trackColourId, accent);
    lnf.setColour (juce::Slider::backgroundColourId, line);
    lnf.setColour (juce::Slider::textBoxOutlineColourId, text.withAlpha ((juce::uint8) 0x99));
    lnf.setColour (juce::Slider::textBoxTextColourId, text);
    lnf.setColour (juce::Label::textColourId, text);
    lnf.setColour (juce::PopupMenu::backgroundColourId, panel);

    // Popup menus, dialogs and text fields in the panel's colours, with the
    // skin's accent for highlights.
    lnf.setColour (juce::PopupMenu::textColourId, text);
    lnf.setColour (juce::PopupMenu::headerTextColourId, accent);
    lnf.setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    lnf.setColour (juce::PopupMenu::highlightedTextColourId, bg);
    lnf.setColour (juce::AlertWindow::backgroundColourId, panel);
    lnf.setColour (juce::AlertWindow::textColourId, text);
    lnf.setColour (juce::AlertWindow::outlineColourId, line);
    lnf.setColour (juce::TextEditor::backgroundColourId, bg);
    lnf.setColour (juce::TextEditor::textColourId, text);
    lnf.setColour (juce::TextEditor::highlightColourId, accent.withAlpha (0.4f));
    lnf.setColour (juce::TextEditor::highlightedTextColourId, text);
    lnf.setColour (juce::TextEditor::outlineColourId, line);
    lnf.setColour (juce::TextEditor::focusedOutlineColourId, accent);
    lnf.setColour (juce::CaretComponent::caretColourId, accent);
    lnf.setColour (juce::ComboBox::textColourId, text);
    lnf.setColour (juce::ComboBox::arrowColourId, text);
    lnf.setColour (juce::TooltipWindow::backgroundColourId, panel);
    lnf.setColour (juce::TooltipWindow::textColourId, text);
    lnf.setColour (juce::TooltipWindow::outlineColourId, line);

    // Page buttons keep the shown page's accent, not the skin's, as a page click sets it.
    for (auto& b : curveButtons)
        b.setColour (juce::TextButton::buttonOnColourId, BandView::accent (view.page));
    // The Duck bar's fill stays behind its value text in every skin.
    for (auto* bar : { &duck, &modRate, &modDepth })
        bar->slider.setColour (juce::Slider::trackColourId, accent.withAlpha (0.4f));

    // Lets the panel and its children pick up the new colours; the constructor runs this before
    // lnf is the panel's look.
    sendLookAndFeelChange();
}

} // namespace vantrel
