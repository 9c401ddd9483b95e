// The editor in a real window under a window manager, driven the way a
// producer drives it: real X mouse clicks and key presses (xdotool, through
// the X server), menus chosen with the mouse, values typed and Return pressed.
// An offscreen editor cannot show these faults: they come from where the
// keyboard focus is after menus and dialogs close.

#include "editor/VantrelEditor.h"
#include "state/PresetLibrary.h"
#include "support/DesktopDriver.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace vantrel
{
namespace
{
    using test::clickAt;
    using test::pump;
    using test::pumpUntil;
    using test::xdotool;

    /** Some visible component on the desktop (a menu item, usually) whose
        accessible title is this text; nullptr when there is none. */
    juce::Component* findOnScreen (const juce::String& title)
    {
        std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& c) -> juce::Component*
        {
            if (c.isShowing())
                if (auto* handler = c.getAccessibilityHandler())
                    if (handler->getTitle() == title)
                        return &c;
            for (auto* child : c.getChildren())
                if (auto* found = search (*child))
                    return found;
            return nullptr;
        };

        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* found = search (*desktop.getComponent (i)))
                return found;
        return nullptr;
    }

    /** Where a menu item is on screen, once the X server has mapped the menu
        window that holds it (on a loaded machine the menu's component can be
        showing before its window is); empty while it is not there. */
    juce::Rectangle<int> mappedItem (const juce::String& title)
    {
        auto* c = findOnScreen (title);
        const auto item = c != nullptr ? c->getScreenBounds() : juce::Rectangle<int>();
        return ! item.isEmpty() && test::newestPopupWindow().contains (item) ? item : juce::Rectangle<int>();
    }

    /** Clicks until `done` holds, as a user clicks again when nothing happened.
        Under sanitizers with tests in parallel an X click now and then never
        reaches the window: JUCE sees no mouse event at all, and the menu or
        box it was meant for never opens. A click that did arrive makes `done`
        true, so it is never repeated. */
    bool clickUntil (const std::function<juce::Point<int>()>& where, int button, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (clickAt (where(), button) && pumpUntil (done, 3000))
                return true;
        return false;
    }

    /** Waits for a menu item to appear and clicks it. Never clicked twice:
        a second click after a slow menu closed would land on what is under it. */
    bool clickOnScreen (const juce::String& title)
    {
        juce::Rectangle<int> item;
        return pumpUntil ([&] { return ! (item = mappedItem (title)).isEmpty(); }, 4000) && clickAt (item.getCentre());
    }

    /** Everything a stray key press could change: the parameters and every curve value. */
    std::vector<float> patchOf (VantrelProcessor& p)
    {
        std::vector<float> values;
        for (auto* parameter : p.getParameters())
            values.push_back (parameter->getValue());
        for (int s = 0; s < CurveSet::numSlots; ++s)
            for (int k = 0; k < CurveSet::numKinds; ++k)
                for (int b = 0; b < CurveSet::numBands; ++b)
                    values.push_back (p.curves.get (s, (CurveKind) k, b));
        return values;
    }

    /** A plain desktop window holding the editor, as the Standalone and hosts show it. */
    struct EditorWindow : public juce::DocumentWindow
    {
        explicit EditorWindow (VantrelProcessor& processor)
            : juce::DocumentWindow ("Vantrel keyboard test", juce::Colours::black, 0)
        {
            setUsingNativeTitleBar (true);
            setContentOwned (new VantrelEditor (processor), true);
            setTopLeftPosition (40, 40);
            setVisible (true);
        }
        VantrelEditor& editor() { return *dynamic_cast<VantrelEditor*> (getContentComponent()); }
    };

    struct KeyboardInWindow : public testing::Test
    {
        static void SetUpTestSuite()
        {
            const auto problem = test::ensureWindowManager();
            ASSERT_TRUE (problem.isEmpty()) << problem;
        }

        static void TearDownTestSuite() { test::stopWindowManager(); }

        void SetUp() override
        {
            PresetLibrary::defaultUserFolder().deleteRecursively();
            processor = std::make_unique<VantrelProcessor>();
            window = std::make_unique<EditorWindow> (*processor);
            pumpUntil ([&] { return window->isOnDesktop(); }, 3000);
            pump (300);
            // A click on the title, as a user brings a window to the front; the
            // window manager may still be mapping it, so the click is repeated.
            for (int clicks = 0; clicks < 4 && ! window->isActiveWindow(); ++clicks)
            {
                ASSERT_TRUE (clickAt (panel().localPointToGlobal (juce::Point<int> (300, 20))));
                pumpUntil ([&] { return window->isActiveWindow(); }, 1000);
            }
            ASSERT_TRUE (window->isActiveWindow()) << "the window manager did not focus the window";
        }

        void TearDown() override
        {
            window.reset();
            processor.reset();
            pump (100);
        }

        VantrelPanel& panel() { return window->editor().getPanel(); }

        /** Opens the save dialog through the preset menu with the mouse and
            waits until its Name field has the keyboard; nullptr if it never does. */
        juce::TextEditor* openSaveDialog()
        {
            // On a loaded machine a click can go missing (see clickUntil): the
            // whole way is tried again, after Escape has put away any menu
            // still open.
            const auto menuOpen = [this] { return ! mappedItem ("User").isEmpty() || ! mappedItem ("Save preset...").isEmpty(); };
            const auto dialogOpen = [this] { return panel().presetNameDialog() != nullptr; };
            for (int attempt = 0; attempt < 3 && ! dialogOpen(); ++attempt)
            {
                for (int i = 0; i < 3 && menuOpen(); ++i)
                {
                    xdotool ({ "key", "Escape" });
                    pumpUntil ([&] { return ! menuOpen(); }, 1000);
                }
                if (clickUntil ([this] { return panel().presetBox.getScreenBounds().getCentre(); }, 1,
                                [this] { return ! mappedItem ("User").isEmpty(); })
                    && clickOnScreen ("User") && clickOnScreen ("Save preset..."))
                    pumpUntil (dialogOpen, 3000);
            }
            if (! pumpUntil (dialogOpen))
                return nullptr;
            auto* field = panel().presetNameDialog()->getTextEditor ("name");
            if (field == nullptr)
                return nullptr;
            return giveKeysTo (field) ? field : nullptr;
        }

        /** Waits until the save dialog's field has the keyboard. The dialog
            is a window of its own, and the window manager decides when it
            takes the focus: on a loaded machine (sanitizers, tests in
            parallel) it can open behind the focus, and a producer then clicks
            it. The click goes to its title, away from the field, so the
            field's selected text is left as the dialog made it. */
        bool giveKeysTo (juce::TextEditor* field)
        {
            const auto fieldHasKeys = [&] { return field->hasKeyboardFocus (false) && field->getPeer() != nullptr
                                                   && field->getPeer()->isFocused(); };
            if (! pumpUntil (fieldHasKeys, 3000))
            {
                if (auto* dialog = panel().presetNameDialog())
                    clickAt (dialog->localPointToGlobal (juce::Point<int> (dialog->getWidth() / 2, 6)));
            }
            return pumpUntil (fieldHasKeys);
        }

        /** Opens a band's value box the way a producer does: a right click on
            the band, "Set value..." in its menu. True once the box is open
            with the keyboard. A menu that closed without opening the box (a
            click lost on the way, see clickUntil) is opened again. */
        bool openBandEntry (int band)
        {
            auto& box = panel().view.entryBox();
            for (int attempt = 0; attempt < 3 && ! box.isVisible(); ++attempt)
            {
                const auto menuShown = clickUntil ([this, band] { return bandOnScreen (band); }, 3,
                                                   [this] { return ! mappedItem ("Set value...").isEmpty(); });
                if (menuShown && clickOnScreen ("Set value..."))
                    pumpUntil ([&] { return box.isVisible(); }, 3000);
                // A menu the click missed is still open: Escape puts it away
                // before the band is clicked again.
                if (! box.isVisible() && ! mappedItem ("Set value...").isEmpty())
                {
                    xdotool ({ "key", "Escape" });
                    pumpUntil ([this] { return mappedItem ("Set value...").isEmpty(); }, 3000);
                }
            }
            // The window must hold the X focus too: after a menu closes, the
            // window manager hands it back a moment later, and keys typed in
            // between go nowhere (on a loaded machine, a long moment).
            return pumpUntil ([&] { return box.isVisible() && box.hasKeyboardFocus (false) && box.getPeer() != nullptr
                                           && box.getPeer()->isFocused(); });
        }

        juce::Point<int> bandOnScreen (int band)
        {
            auto& view = panel().view;
            const auto geo = view.geometry();
            const juce::Point<float> local (BandView::Geometry::plotLeft + ((float) band + 0.5f) * geo.cw,
                                            BandView::Geometry::plotTop + geo.ph * 0.5f);
            return view.localPointToGlobal (local).roundToInt();
        }

        /** Right-clicks a band, chooses "Set value..." with the mouse, types and presses Return. */
        void typeIntoBand (int band, const juce::String& typed)
        {
            ASSERT_TRUE (openBandEntry (band)) << "the band's value box did not open";
            ASSERT_TRUE (xdotool ({ "type", "--delay", "30", typed }));
            ASSERT_TRUE (xdotool ({ "key", "Return" }));
            pumpUntil ([&] { return ! panel().view.entryBox().isVisible(); });
        }

        std::unique_ptr<VantrelProcessor> processor;
        std::unique_ptr<EditorWindow> window;
    };
} // namespace

TEST_F (KeyboardInWindow, AValueTypedIntoTheBandBoxIsAppliedAndReturnThenDoesNothing)
{
    // Typed times are echo times: at the default Scale of 50 % a Delay value
    // v echoes after v x 500 ms. A first edit through the box, so Undo is
    // available, as later in a session.
    typeIntoBand (2, "60");
    EXPECT_FLOAT_EQ (processor->curves.get (0, CurveKind::Delay, 2), 0.12f);
    pump (300); // the history records the edit at its next tick

    typeIntoBand (4, "125");
    EXPECT_FALSE (panel().view.entryBox().isVisible()) << "Return did not close the box";
    EXPECT_FLOAT_EQ (processor->curves.get (0, CurveKind::Delay, 4), 0.25f) << "the typed value was not applied";
    pump (300);

    // Return and Space with the box closed must neither throw the dice nor undo.
    const auto before = patchOf (*processor);
    ASSERT_TRUE (xdotool ({ "key", "Return", "space", "Return" }));
    pump (300);
    EXPECT_EQ (patchOf (*processor), before) << "a key press changed the patch";

    // Escape in a freshly opened box closes it and writes nothing.
    ASSERT_TRUE (openBandEntry (6)) << "the band's value box did not open";
    ASSERT_TRUE (xdotool ({ "type", "999" }));
    ASSERT_TRUE (xdotool ({ "key", "Escape", "Return" }));
    EXPECT_TRUE (pumpUntil ([&] { return ! panel().view.entryBox().isVisible(); })) << "Escape did not close the box";
    pump (300);
    EXPECT_EQ (patchOf (*processor), before);
}

TEST_F (KeyboardInWindow, TextThatIsNoValueKeepsTheBandBoxOpenSayingWhy)
{
    auto& view = panel().view;
    const auto before = patchOf (*processor);

    for (const char* junk : { "1/8x", "abc", "2 sec" })
    {
        SCOPED_TRACE (junk);
        ASSERT_TRUE (openBandEntry (3)) << "the band's value box did not open";
        ASSERT_TRUE (xdotool ({ "type", "--delay", "30", junk }));
        ASSERT_TRUE (xdotool ({ "key", "Return" }));
        EXPECT_TRUE (pumpUntil ([&] { return view.entryProblem().isShowing(); })) << "no reason was shown";
        pump (300);
        EXPECT_TRUE (view.entryBox().isShowing()) << "the box closed";
        EXPECT_EQ (view.entryBox().getText(), juce::String (junk));
        EXPECT_EQ (view.entryBox().getHighlightedRegion(), juce::Range<int> (0, view.entryBox().getTotalNumChars()));
        EXPECT_TRUE (view.entryBox().hasKeyboardFocus (false));
        EXPECT_EQ (patchOf (*processor), before) << "refused text changed the patch";

        // Typing again replaces the selected text, and the reason goes.
        ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "1/8" }));
        EXPECT_TRUE (pumpUntil ([&] { return ! view.entryProblem().isVisible(); }));
        EXPECT_EQ (view.entryBox().getText(), "1/8");
        ASSERT_TRUE (xdotool ({ "key", "Escape" }));
        ASSERT_TRUE (pumpUntil ([&] { return ! view.entryBox().isVisible(); }));
    }

    // A note value is read exactly: an eighth at 120 BPM is 250 ms, half the
    // default range of 500 ms.
    typeIntoBand (3, "1/8");
    EXPECT_FLOAT_EQ (processor->curves.get (0, CurveKind::Delay, 3), 0.5f);
}

TEST_F (KeyboardInWindow, LevelAndDecayPagesTakeTheirOwnUnitsAndRefuseTheRest)
{
    auto& view = panel().view;
    struct Case
    {
        int page;
        const char* junk;  // refused: the box stays open saying why
        const char* typed; // then this is stored
        float stored;
    };
    // "--" ends xdotool's options, so text may begin with a minus sign.
    const Case cases[] = { { 2, "loud", "-6 dB", 0.875f }, { 3, "70 ms", "70", 0.7f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        const float delay = processor->curves.get (0, CurveKind::Delay, 5);
        ASSERT_TRUE (clickUntil ([&] { return panel().curveButtons[(size_t) c.page].getScreenBounds().getCentre(); }, 1,
                                 [&] { return view.page == c.page; }))
            << "the page button did not switch the page";

        ASSERT_TRUE (openBandEntry (5)) << "the band's value box did not open";
        ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "--", c.junk }));
        ASSERT_TRUE (xdotool ({ "key", "Return" }));
        EXPECT_TRUE (pumpUntil ([&] { return view.entryProblem().isShowing(); })) << "no reason was shown";
        EXPECT_TRUE (view.entryBox().isShowing()) << "the box closed";
        EXPECT_EQ (processor->curves.get (0, (CurveKind) c.page, 5), 1.0f) << "refused text changed the curve";

        ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "--", c.typed }));
        ASSERT_TRUE (xdotool ({ "key", "Return" }));
        EXPECT_TRUE (pumpUntil ([&] { return ! view.entryBox().isVisible(); })) << "Return did not close the box";
        EXPECT_FLOAT_EQ (processor->curves.get (0, (CurveKind) c.page, 5), c.stored);
        EXPECT_EQ (processor->curves.get (0, CurveKind::Delay, 5), delay);
    }
}

TEST_F (KeyboardInWindow, ClickedButtonsNeverTakeTheKeyboard)
{
    // Each button painted on its own, at its own size: what the editor's
    // scale makes of the panel does not move the pixel read.
    auto fillOf = [] (juce::Component& b)
    {
        const auto image = b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f);
        return image.getPixelAt (4, b.getHeight() / 2).getARGB();
    };

    // The slot just clicked is lit in the same colour as the Pencil tool lit before it.
    ASSERT_TRUE (clickUntil ([&] { return panel().slotButtons[2].getScreenBounds().getCentre(); }, 1,
                             [&] { return panel().view.slot == 2; }));
    ASSERT_TRUE (xdotool ({ "mousemove", "0", "0" }));
    // Read once the button has seen the mouse leave: until then it is drawn
    // pressed or hovered.
    ASSERT_TRUE (pumpUntil ([&] { return panel().slotButtons[2].getState() == juce::Button::buttonNormal; }))
        << "the slot button still shows the mouse";
    EXPECT_EQ (panel().view.slot, 2);
    EXPECT_EQ (fillOf (panel().slotButtons[2]), fillOf (panel().toolButtons[0]));
    EXPECT_EQ (fillOf (panel().slotButtons[2]), BandView::accent (0).getARGB());

    // Throw the dice with the mouse, then press Return and Space: no second throw.
    const auto beforeDice = patchOf (*processor);
    ASSERT_TRUE (clickUntil ([&] { return panel().dice.getScreenBounds().getCentre(); }, 1,
                             [&] { return patchOf (*processor) != beforeDice; }));
    pump (300);
    const auto before = patchOf (*processor);
    ASSERT_TRUE (xdotool ({ "key", "Return", "space" }));
    pump (300);
    EXPECT_EQ (patchOf (*processor), before) << "a key press threw the dice again";
}

TEST_F (KeyboardInWindow, ControlZUndoesAndControlShiftZAndControlYRedo)
{
    typeIntoBand (3, "200 ms");
    ASSERT_FLOAT_EQ (processor->curves.get (0, CurveKind::Delay, 3), 0.4f);
    pump (300);

    const auto typedValue = [&] { return std::abs (processor->curves.get (0, CurveKind::Delay, 3) - 0.4f) < 1.0e-6f; };
    ASSERT_TRUE (xdotool ({ "key", "ctrl+z" }));
    EXPECT_TRUE (pumpUntil ([&] { return ! typedValue(); })) << "Ctrl+Z did not undo";
    ASSERT_TRUE (xdotool ({ "key", "ctrl+shift+z" }));
    EXPECT_TRUE (pumpUntil ([&] { return typedValue(); })) << "Ctrl+Shift+Z did not redo";
    ASSERT_TRUE (xdotool ({ "key", "ctrl+z" }));
    ASSERT_TRUE (pumpUntil ([&] { return ! typedValue(); }));
    ASSERT_TRUE (xdotool ({ "key", "ctrl+y" }));
    EXPECT_TRUE (pumpUntil ([&] { return typedValue(); })) << "Ctrl+Y did not redo";
}

TEST_F (KeyboardInWindow, TheSaveDialogTakesTheTypedNameAndReturnSavesIt)
{
    auto* field = openSaveDialog();
    ASSERT_NE (field, nullptr);

    ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "My Take" }));
    EXPECT_TRUE (pumpUntil ([&] { return field->getText() == "My Take"; })) << "the typing did not replace the name";
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    EXPECT_TRUE (pumpUntil ([&] { return panel().presetNameDialog() == nullptr; })) << "Return did not close the dialog";

    const auto folder = PresetLibrary::defaultUserFolder();
    EXPECT_TRUE (folder.getChildFile ("My Take.vtpreset").existsAsFile()) << "the typed name was not used";
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.vtpreset").size(), 1);
    EXPECT_EQ (processor->state().getPresetName(), "My Take");
}

// A name no file could carry as shown, or none at all, keeps the dialog open
// with the reason above the field and the text selected for retyping.
TEST_F (KeyboardInWindow, ANameThatBreaksTheRuleKeepsTheDialogOpenSayingWhy)
{
    auto* field = openSaveDialog();
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "a/b" }));
    ASSERT_TRUE (pumpUntil ([&] { return field->getText() == "a/b"; }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));

    // The dialog comes back with the typed text, selected, and the reason.
    ASSERT_TRUE (pumpUntil ([&] { return panel().presetNameDialog() != nullptr
                                         && panel().presetNameDialog()->getTextEditor ("name") != field; }));
    auto* dialog = panel().presetNameDialog();
    field = dialog->getTextEditor ("name");
    EXPECT_EQ (field->getText(), "a/b");
    EXPECT_EQ (field->getHighlightedText(), "a/b");
    EXPECT_TRUE (dialog->getDescription().contains ("cannot hold")) << dialog->getDescription();
    EXPECT_EQ (PresetLibrary::defaultUserFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 0);

    // Retyped, it saves.
    ASSERT_TRUE (giveKeysTo (field)) << "the reopened dialog's field never had the keyboard";
    ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "a-b" }));
    ASSERT_TRUE (pumpUntil ([&] { return field->getText() == "a-b"; }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    EXPECT_TRUE (pumpUntil ([&] { return panel().presetNameDialog() == nullptr; }));
    EXPECT_TRUE (PresetLibrary::defaultUserFolder().getChildFile ("a-b.vtpreset").existsAsFile());
}

// Saving under the name of a user preset asks first; Return keeps the preset
// that is there, and Replace replaces it.
TEST_F (KeyboardInWindow, SavingOverAPresetAsksAndReturnKeepsIt)
{
    test::setParameter (*processor, "mix", 10.0f);
    ASSERT_EQ (processor->presets().save ("Keep").status, PresetLibrary::SaveResult::saved);
    const auto file = PresetLibrary::defaultUserFolder().getChildFile ("Keep.vtpreset");
    const auto kept = file.loadFileAsString();
    test::setParameter (*processor, "mix", 90.0f);

    for (const bool replace : { false, true })
    {
        auto* field = openSaveDialog();
        ASSERT_NE (field, nullptr);
        ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "Keep" }));
        ASSERT_TRUE (pumpUntil ([&] { return field->getText() == "Keep"; }));
        // A window manager handing the focus back late (after the menus
        // closed) can take it from the dialog between the name and Return:
        // the producer then clicks the dialog and presses Return again.
        const auto asked = [&] { return panel().replacePresetDialog() != nullptr; };
        for (int attempt = 0; attempt < 2 && ! asked(); ++attempt)
        {
            ASSERT_TRUE (giveKeysTo (field));
            ASSERT_TRUE (xdotool ({ "key", "Return" }));
            pumpUntil (asked, 3000);
        }
        ASSERT_TRUE (asked()) << "no question before replacing";
        auto* question = panel().replacePresetDialog();
        pump (300);
        if (replace)
        {
            juce::Button* button = nullptr;
            for (auto* child : question->getChildren())
                if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == "Replace")
                    button = b;
            ASSERT_NE (button, nullptr);
            // The dialog goes once it has replaced the file: no click after that.
            juce::Component::SafePointer<juce::Button> replaceButton (button);
            EXPECT_TRUE (clickUntil ([&] { return replaceButton != nullptr ? replaceButton->getScreenBounds().getCentre() : juce::Point<int>(); }, 1,
                                     [&] { return file.loadFileAsString() != kept; }))
                << "Replace did not replace";
        }
        else
        {
            // Return is Cancel: back to the name, and the file is as it was.
            // As with the name, a focus handed back late can take Return
            // away from the question: it is given its focus and Return again.
            const auto backToName = [&] { return panel().replacePresetDialog() == nullptr && panel().presetNameDialog() != nullptr; };
            for (int attempt = 0; attempt < 2 && ! backToName(); ++attempt)
            {
                auto* asking = panel().replacePresetDialog();
                if (asking == nullptr)
                    break;
                if (! pumpUntil ([&] { return asking->getPeer() != nullptr && asking->getPeer()->isFocused(); }, 3000))
                {
                    ASSERT_TRUE (clickAt (asking->localPointToGlobal (juce::Point<int> (asking->getWidth() / 2, 6))));
                }
                ASSERT_TRUE (xdotool ({ "key", "Return" }));
                pumpUntil (backToName, 3000);
            }
            ASSERT_TRUE (backToName());
            EXPECT_EQ (file.loadFileAsString(), kept);
            panel().presetNameDialog()->exitModalState (0);
            pump (200);
        }
    }
}

} // namespace vantrel

namespace vantrel
{
namespace
{
// Whatever the mouse chose in a menu, the shortcuts act at once after it:
// Ctrl+Z takes back what the menu did, as one step, and Ctrl+Shift+Z does it
// again, with no click in the window in between.
TEST_F (KeyboardInWindow, ShortcutsActAtOnceAfterAMenuChoiceMadeWithTheMouse)
{
    struct Case
    {
        const char* name;
        std::function<juce::Point<int> (KeyboardInWindow&)> opener;
        int button;
        std::vector<juce::String> path;
    };
    const std::vector<Case> cases {
        { "preset menu", [] (KeyboardInWindow& t) { return t.panel().presetBox.getScreenBounds().getCentre(); }, 1,
          { "Factory presets", "Room", "Room Hit" } },
        { "options menu", [] (KeyboardInWindow& t) { return t.panel().optionsButton.getScreenBounds().getCentre(); }, 1,
          { "Reset" } },
        { "band menu", [] (KeyboardInWindow& t) { return t.bandOnScreen (5); }, 3, { "Copy this value to all bands" } },
    };

    // Menus as windows of their own, as in hosts, and inside the window, as
    // the Standalone shows them.
    for (const bool inside : { false, true })
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + (inside ? ", inside the window" : ", as its own window"));
        panel().keepMenusInsideWindow (inside);
        processor->curves.set (0, CurveKind::Delay, 5, 0.9f);
        processor->curves.set (0, CurveKind::Delay, 6, 0.1f);
        test::setParameter (*processor, "mix", 12.0f);
        processor->history().poll (false);
        const auto before = patchOf (*processor);

        // A menu inside the window is no window of its own to wait for.
        const auto itemOnScreen = [inside] (const juce::String& title)
        {
            auto* item = inside ? findOnScreen (title) : nullptr;
            return inside ? (item != nullptr ? item->getScreenBounds() : juce::Rectangle<int>()) : mappedItem (title);
        };
        ASSERT_TRUE (clickUntil ([&] { return c.opener (*this); }, c.button,
                                 [&] { return ! itemOnScreen (c.path.front()).isEmpty(); }))
            << "the menu did not open";
        for (const auto& title : c.path)
        {
            juce::Rectangle<int> item;
            ASSERT_TRUE (pumpUntil ([&] { return ! (item = itemOnScreen (title)).isEmpty(); }, 4000)) << title;
            ASSERT_TRUE (clickAt (item.getCentre())) << title;
        }
        ASSERT_TRUE (pumpUntil ([&] { return patchOf (*processor) != before; })) << "the menu's choice did nothing";
        const auto after = patchOf (*processor);
        if (c.path.back() == "Room Hit")
            EXPECT_TRUE (pumpUntil ([&] { return panel().undoIcon.getTooltip() == "Undo: load Room Hit"; }, 3000))
                << "the Undo icon says " << panel().undoIcon.getTooltip();

        ASSERT_TRUE (xdotool ({ "key", "ctrl+z" }));
        EXPECT_TRUE (pumpUntil ([&] { return patchOf (*processor) == before; }, 3000)) << "Ctrl+Z did not undo the choice";
        ASSERT_TRUE (xdotool ({ "key", "ctrl+shift+z" }));
        EXPECT_TRUE (pumpUntil ([&] { return patchOf (*processor) == after; }, 3000)) << "Ctrl+Shift+Z did not redo it";
    }
}
// After a dialog closes with Return, the shortcuts act at once too.
TEST_F (KeyboardInWindow, ShortcutsActAtOnceAfterADialogClosed)
{
    test::setParameter (*processor, "mix", 12.0f);
    processor->history().poll (false);
    auto* field = openSaveDialog();
    ASSERT_NE (field, nullptr);
    ASSERT_TRUE (xdotool ({ "type", "--delay", "30", "Mine" }));
    ASSERT_TRUE (pumpUntil ([&] { return field->getText() == "Mine"; }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    ASSERT_TRUE (pumpUntil ([&] { return panel().presetNameDialog() == nullptr && processor->state().getPresetName() == "Mine"; }));
    ASSERT_TRUE (pumpUntil ([&] { return panel().getPeer() != nullptr && panel().getPeer()->isFocused(); }))
        << "the window did not get the focus back";

    ASSERT_TRUE (xdotool ({ "key", "ctrl+z" }));
    EXPECT_TRUE (pumpUntil ([&] { return processor->state().getPresetName() == "Init"; }, 3000)) << "Ctrl+Z did nothing after the dialog";
}

} // namespace
} // namespace vantrel
