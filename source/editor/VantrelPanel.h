#pragma once

#include "editor/BandView.h"
#include "editor/SteppedSlider.h"
#include "processor/VantrelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace vantrel
{

/** The whole visible surface of the plug-in window, laid out and painted in a
    fixed logical space of 960 x 600 that the window scales.

    It creates every control, attaches knobs, toggles and boxes to the
    parameters, and keeps them in step with the processor from a 100 ms timer:
    undo and redo availability, the mix lock, the loudness caution and the skin.
    It holds a reference to the processor and owns nothing of it. Message
    thread only. */
class VantrelPanel : public juce::Component, private juce::Timer, private juce::FocusChangeListener
{
public:
    static constexpr int logicalWidth = 960;
    static constexpr int logicalHeight = 600;

    //==========================================================================
    /** One parameter control: a slider, its caption and its attachment. */
    struct Knob
    {
        SteppedSlider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
        juce::Label label;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    };

    /** The panel's look: the skin colours (popup menus and dialogs included),
        a thin-arc rotary for sliders that carry the "thin" property, thumbs with
        a dark rim that stand out from any accent, rounded slider value boxes,
        and lit buttons in exactly the skin's colour. */
    class Lnf : public juce::LookAndFeel_V4
    {
    public:
        void drawLabel (juce::Graphics& g, juce::Label& label) override;
        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
        void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
        void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                   bool highlighted, bool down) override;
        /** Menus open on the desktop, or inside the target's window once
            menusInsideWindow is set (see VantrelPanel::keepMenusInsideWindow). */
        juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;

        bool menusInsideWindow = false;
    };

    /** The randomise button, drawn as a die showing its last throw. */
    class Dice : public juce::Button
    {
    public:
        Dice();
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        /** The face shown, 1 to 6. */
        int pips = 5;
    };

    /** A button drawn as a symbol: 0 undo, 1 redo, 2 mix lock, 3 previous, 4 next. */
    class Icon : public juce::Button
    {
    public:
        explicit Icon (int kind);
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        const int kind;
    };

    /** The amber warning sign beside the Release and Tonal toggles. */
    class Caution : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        void paint (juce::Graphics& g) override;
    };

    /** The box in the toolbar that shows the preset name and opens the preset
        menu. It polls its text every 200 ms and repaints only when it changed. */
    class PresetBox : public juce::Component, public juce::Timer, public juce::SettableTooltipClient
    {
    public:
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void timerCallback() override;

        std::function<juce::String()> textSource;
        std::function<void()> onClick;
        juce::String shownText;
    };

    using PresetEntry = vantrel::PresetEntry;

    //==========================================================================
    explicit VantrelPanel (VantrelProcessor& processor);
    ~VantrelPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    /** Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo; every other key goes on to
        the host. The panel holds the keyboard focus whenever no text field has
        it: no button takes the focus, so Return or Space never fires a button
        the user did not aim at. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** While the band entry box is open, focus that comes back to the panel
        other than from a click (the window regaining the system's focus after
        a menu, say) goes on to the box, so typing lands in it. */
    void focusGained (FocusChangeType cause) override;
    /** When the keyboard focus goes nowhere, or to the window around the
        panel, while that window has the system's focus (a menu item chosen
        with the mouse, a menu inside the window closing), the panel takes it
        back, so the shortcuts act at once instead of after the next click. */
    void globalFocusChanged (juce::Component* focusedComponent) override;

    /** Dims the controls that do nothing in the current settings (Warp,
        Sync and Feel in tonal mode, Warp while synced, Feel while not) and
        puts the reason first in their tooltips. */
    void showWhatHasNoEffect();

    /** Steps the processor's history back or forward, as the undo and redo icons do. */
    void undo();
    void redo();

    /** Opens the panel's menus inside its window instead of as desktop
        windows of their own. For an app whose window has the desktop's own
        title bar: JUCE closes desktop menus whenever the window manager sends
        such a window a configure notice, and some send one at a click that
        only raises or focuses the window, so a menu opened by that click
        would close at once and the next click would land on the panel. */
    void keepMenusInsideWindow (bool inside);

    /** Applies the current skin to the look-and-feel and the curve buttons. */
    void applySkin();
    /** Opens the options menu under the Options button. */
    void showOptions();
    /** The options menu as showOptions shows it; each item carries its action. */
    juce::PopupMenu optionsMenu();
    /** Loads the previous (-1) or next (+1) preset. */
    void stepPreset (int delta);
    /** Opens the preset menu under the preset box. */
    void showPresets();
    /** The preset menu as showPresets shows it, rebuilt from the library. */
    juce::PopupMenu presetMenu();
    /** Opens the dialog that saves the state as a user preset, with the
        current name selected in its focused Name field so typing replaces it. */
    void askPresetName();
    /** The same dialog proposing this text, with the reason the last name
        typed could not be used (if any) shown above the field. */
    void askPresetName (const juce::String& proposed, const juce::String& problem);
    /** The save dialog while it is open, else nullptr. */
    juce::AlertWindow* presetNameDialog() const noexcept { return nameDialog.getComponent(); }
    /** Asks before a save replaces the user preset of this name: Replace, or
        Cancel (also Return and Escape), which goes back to the name. */
    void askToReplace (const juce::String& name);
    /** The replace question while it is open, else nullptr. */
    juce::AlertWindow* replacePresetDialog() const noexcept { return replaceDialog.getComponent(); }
    /** Asks before a user preset takes a factory preset's name: Save, or
        Cancel (also Return and Escape), which goes back to the name. */
    void askToShareFactoryName (const juce::String& name);
    /** Asks before deleting a user preset: Delete, or Cancel (also Return and
        Escape). A file that cannot be deleted is said in a message box. */
    void askToDelete (const juce::String& name);
    /** The dialog that renames a user preset, proposing this text, with the
        reason the last name typed could not be used (if any); it stays open
        with the reason until a name is taken or it is cancelled. The save
        dialog's rules hold. While open, it is presetNameDialog(). */
    void askNewName (const juce::String& name, const juce::String& proposed, const juce::String& problem);
    /** The open question (factory name, delete) while it is open, else nullptr. */
    juce::AlertWindow* presetQuestion() const noexcept { return questionDialog.getComponent(); }
    /** Saves the state as a user preset under a typed name; a failed save
        shows its message in a message box. */
    PresetLibrary::SaveResult savePreset (const juce::String& typedName);
    /** The preset name, with " *" while the state differs from the reference. */
    juce::String presetBoxText() const;
    /** The dice's action: a new face and random parameters and curves. */
    void throwDice();

    //==========================================================================
    // The children, in the order they are built.

    VantrelProcessor& processor;
    Lnf lnf;
    BandView view;
    /** The page buttons, one per curve page (Delay, Pan, Level, Decay). */
    std::array<juce::TextButton, 4> curveButtons;
    /** Pencil, Line and Curve, in the header strip left of Undo and Redo. */
    std::array<juce::TextButton, 3> toolButtons;
    // A/B compare: which of the two sounds plays, and copies of one over the other.
    std::array<juce::TextButton, 2> compareButtons;
    juce::TextButton copyAToB { juce::CharPointer_UTF8 ("A \xe2\x86\x92 B") }, copyBToA { juce::CharPointer_UTF8 ("B \xe2\x86\x92 A") };
    std::array<juce::TextButton, 8> slotButtons;
    int namedHistoryRevision = -1; // the history revision the undo and redo tooltips name
    juce::TextButton optionsButton { "Options" };
    PresetBox presetBox;
    Dice dice;
    Icon undoIcon { 0 }, redoIcon { 1 }, lockIcon { 2 }, previousIcon { 3 }, nextIcon { 4 };
    std::array<Knob, 8> knobs;
    juce::TextButton stereoButton { "Stereo" };
    juce::TextButton pingPongButton { "Ping Pong" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> pingPongAttachment;
    juce::TextButton warpButton, releaseButton, tonalButton, inKeyButton;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 4> toggleAttachments;
    juce::ComboBox filterBox, processingBox;
    juce::Label filterLabel, processingLabel;
    Caution caution;
    /** Over the painted title; its tooltip names the version. */
    struct TitleArea : juce::Component, juce::SettableTooltipClient
    {
    } titleArea;
    juce::TooltipWindow tooltipWindow { this, 600 };
    juce::Label cautionLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> filterAttachment, processingAttachment;
    /** Musical time and ducking, in the row above the knobs: the synced note
        value and its feel, and how far the echoes duck under the input. */
    juce::ComboBox syncBox, feelBox;
    juce::Label syncLabel, feelLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> syncAttachment, feelAttachment;
    Knob duck;
    /** Movement and Freeze, in the row under the knobs: how fast and how far
        the echo times drift, and the switch that holds what the echoes hold. */
    Knob modRate, modDepth;
    juce::TextButton freezeButton { "Freeze" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> freezeAttachment;
    int appliedSkin = -1;

private:
    juce::Component::SafePointer<juce::AlertWindow> nameDialog, replaceDialog, questionDialog, messageBox;
    /** Saves a name the dialog accepted: asks first when it is a factory
        preset's name (unless already accepted) or would replace a preset. */
    void saveTypedName (const juce::String& typedName, bool factoryNameAccepted = false);
    /** A modal question in the panel's look with the action's button and
        Cancel (Return and Escape); answered (true for the action) runs only
        while the panel exists. */
    juce::AlertWindow* openQuestion (const juce::String& title, const juce::String& question, const juce::String& action,
                                     std::function<void (bool)> answered);
    /** A modal dialog in the panel's look with a Name field (proposed text
        selected, holding the keyboard), the action's button (Return) and
        Cancel (Escape); accepted gets the typed text, only while the panel
        exists. It is presetNameDialog() while open. */
    void openNameDialog (const juce::String& title, const juce::String& message, const juce::String& proposed,
                         const juce::String& action, std::function<void (const juce::String&)> accepted);
    /** A message box in the panel's look, closed by its button, Return or Escape. */
    void showPresetMessage (const juce::String& title, const juce::String& message);

    void addButtonRow (juce::TextButton* first, int n, int radioGroup, const juce::StringArray& texts,
                       std::function<void (int)> handler);
    void buildKnobs();
    void buildToggles();
    void buildBoxes();
    void buildTimeAndDuck();
    void buildMovement();
    /** A parameter shown as a bar with its value inside and its caption at its left, as Duck is. */
    void buildBar (Knob& bar, const char* parameterId, const char* caption, const char* tooltip);
    /** Places a bar's caption, as wide as its text, and the bar from x; returns the bar's right edge. */
    int placeCaptionedBar (Knob& bar, int x, int y, int barWidth, int height);
    void layOutLowerArea (juce::Rectangle<int> area);
    /** Places a caption and its box from x in a row, each as wide as its
        longest text; returns where the next control may start. */
    int placeCaptionedBox (juce::Label& caption, juce::ComboBox& box, int x, int y, int height);
    void showValueUnits (Knob& knob, const char* parameterId);
    void keepButtonsOutOfTheFocus();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantrelPanel)
};

} // namespace vantrel
