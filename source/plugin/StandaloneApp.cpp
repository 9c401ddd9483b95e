// The Standalone app: JUCE's standalone window around the plug-in, with the
// desktop's own title bar. JUCE's default app draws its own title bar and marks
// the window undecorated, so window managers and task bars do not offer to
// close it; a native title bar takes part in the window manager's close
// protocol (WM_DELETE_WINDOW), and a close from there takes the same road as
// JUCE's own close button: the plug-in state, the audio settings and the
// window position are saved, then the app quits. The Options menu that JUCE
// puts in its drawn title bar moves to a menu bar at the top of the window.

// Before JUCE's plug-in client headers, whose macros (Component and the like)
// would rename the editor's base classes.
#include "editor/VantrelEditor.h"

#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "plugin/DisplayCheck.h"
#include "plugin/StandaloneSettings.h"
#include "processor/TempoText.h"
#include "processor/VantrelProcessor.h"

#include <VantrelIcon.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace vantrel
{

/** The app's icon, drawn from the same SVG the desktop entry's icons come from. */
static juce::Image makeAppIcon()
{
    juce::Image image (juce::Image::ARGB, 128, 128, true);
    const auto svg = juce::XmlDocument::parse (juce::String::fromUTF8 (VantrelIcon::vantrel_svg, VantrelIcon::vantrel_svgSize));
    if (svg != nullptr)
    {
        if (auto drawable = juce::Drawable::createFromSVG (*svg))
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
        }
    }
    return image;
}

/** Set by SIGINT and SIGTERM (a terminal's Ctrl-C, a session manager, a
    shutdown); the app polls it and quits as from its menu, saving first. */
static volatile std::sig_atomic_t quitSignalled = 0;

extern "C" void noteQuitSignal (int) { quitSignalled = 1; }

/** The menu bar's look: JUCE's own, with its menus opened inside the window
    (see VantrelPanel::keepMenusInsideWindow for why). */
class MenuBarLook final : public juce::LookAndFeel_V4
{
public:
    // Component is juce::Component here, through the plug-in client's macro.
    Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override
    {
        if (options.getParentComponent() == nullptr)
            if (auto* target = options.getTargetComponent())
                return target->getTopLevelComponent();
        return juce::LookAndFeel_V4::getParentComponentForMenuOptions (options);
    }
};

class StandaloneApp final : public juce::JUCEApplication, private juce::MenuBarModel, private juce::Timer
{
public:
    StandaloneApp()
    {
        // Where JUCE's own standalone app keeps its settings, so they carry over.
        settingsOptions.applicationName = getApplicationName();
        settingsOptions.filenameSuffix = ".settings";
        settingsOptions.folderName = "~/.config";
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // JUCE's standalone window trusts every value of the settings file (a
        // bad state size aborts it), so the file is checked first, and one it
        // cannot use is set aside before anything reads it.
        const auto setAside = setAsideUnusableSettings (settingsOptions.getDefaultFile());
        if (setAside.stillThere)
            settingsOptions.folderName = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                             .getNonexistentChildFile ("vantrel-settings", "", false)
                                             .getFullPathName();
        properties.setStorageParameters (settingsOptions);

        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            properties.getUserSettings(), false);

        // The editor keeps its size, or the one the window had when the app
        // last closed (the editor alone keeps only the panel's width, which
        // at another shape gives a window a little taller or shorter); the
        // window grows by the menu bar.
        auto contentSize = window->getContentComponent()->getBounds();
        const auto keptWidth = properties.getUserSettings()->getIntValue (contentWidthKey);
        const auto keptHeight = properties.getUserSettings()->getIntValue (contentHeightKey);
        if (keptWidth >= vantrel::VantrelEditor::minWidth && keptHeight >= vantrel::VantrelEditor::minHeight
            && keptWidth <= maxKeptSize && keptHeight <= maxKeptSize)
            contentSize.setSize (keptWidth, keptHeight);
        window->setUsingNativeTitleBar (true);
        window->setMenuBar (this);
        if (auto* menuBar = window->getMenuBarComponent())
            menuBar->setLookAndFeel (&menuBarLook);
        // The window has the desktop's title bar, whose configure notices
        // close desktop menus; the editor's menus open inside the window too.
        if (auto* p = processor())
            if (auto* editor = dynamic_cast<vantrel::VantrelEditor*> (p->getActiveEditor()))
            {
                editor->getPanel().keepMenusInsideWindow (true);
                // The window manager may maximise the window to any shape.
                editor->fitAnyWindowShape();
            }
        window->setContentComponentSize (contentSize.getWidth(), contentSize.getHeight());
        window->setVisible (true);

        // Without a host there is no song tempo: sync follows the app's own,
        // kept in its settings file (120 BPM when what is kept there is not a tempo).
        setTempo (savedTempo (properties.getUserSettings()->getValue ("tempo")));
        // The window manager's icon (_NET_WM_ICON) belongs to the native
        // window, which exists now; DocumentWindow::setIcon only draws JUCE's own title bar.
        if (auto* peer = window->getPeer())
            peer->setIcon (makeAppIcon());

        // Ctrl-C and SIGTERM quit as a close does (JUCE's own Ctrl-C handler
        // quits at once, without saving the plug-in state).
        struct sigaction action {};
        action.sa_handler = noteQuitSignal;
        sigemptyset (&action.sa_mask);
        ::sigaction (SIGINT, &action, nullptr);
        ::sigaction (SIGTERM, &action, nullptr);
        startTimer (100);

        if (setAside.message.isNotEmpty())
            tellSettingsSetAside (setAside.message);
    }

    void shutdown() override
    {
        stopTimer();
        if (window != nullptr)
        {
            window->pluginHolder->savePluginState();
            if (auto* content = window->getContentComponent())
            {
                properties.getUserSettings()->setValue (contentWidthKey, content->getWidth());
                properties.getUserSettings()->setValue (contentHeightKey, content->getHeight());
            }
            if (auto* menuBar = window->getMenuBarComponent())
                menuBar->setLookAndFeel (nullptr);
            window->setMenuBar (nullptr);
        }
        window = nullptr; // saves the window position
        properties.saveIfNeeded();
    }

    // Ctrl-C and the session manager: save, close open dialogs, then quit.
    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    // The editor's size when the app last closed, in its settings; sizes
    // beyond this are not taken from there.
    static constexpr const char* contentWidthKey = "windowContentWidth";
    static constexpr const char* contentHeightKey = "windowContentHeight";
    static constexpr int maxKeptSize = 1 << 15;

    void timerCallback() override
    {
        if (quitSignalled != 0)
        {
            quitSignalled = 0;
            systemRequestedQuit();
        }
    }

    // Says once, on the terminal and in a dialog, that the settings file was set aside.
    void tellSettingsSetAside (const juce::String& message)
    {
        std::cerr << "vantrel: " << message << std::endl;
        auto* box = new juce::AlertWindow ("Settings set aside", message, juce::MessageBoxIconType::NoIcon, window.get());
        skin (*box);
        box->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        box->enterModalState (true, nullptr, true);
    }

    // The items of JUCE's Options menu, with its result numbers.
    enum MenuItem
    {
        audioSettings = 1,
        saveState = 2,
        loadState = 3,
        resetState = 4,
        tempo = 100 // our own
    };

    juce::StringArray getMenuBarNames() override { return {"Options"}; }

    juce::PopupMenu getMenuForIndex (int, const juce::String&) override
    {
        juce::PopupMenu menu;
        menu.addItem (audioSettings, "Audio/MIDI Settings...");
        menu.addSeparator();
        menu.addItem (saveState, "Save current state...");
        menu.addItem (loadState, "Load a saved state...");
        menu.addSeparator();
        menu.addItem (resetState, "Reset to default state");
        menu.addSeparator();
        menu.addItem (tempo, "Tempo: " + juce::String (currentTempo(), 2).trimCharactersAtEnd ("0").trimCharactersAtEnd (".")
                                 + " BPM...");
        return menu;
    }

    void menuItemSelected (int itemId, int) override
    {
        if (itemId == tempo)
            askTempo();
        else if (window != nullptr)
            window->handleMenuResult (itemId);
    }

    vantrel::VantrelProcessor* processor() const
    {
        return window != nullptr ? dynamic_cast<vantrel::VantrelProcessor*> (window->pluginHolder->processor.get())
                                 : nullptr;
    }

    double currentTempo() const
    {
        auto* p = processor();
        return p != nullptr ? p->hostlessTempo.load() : 120.0;
    }

    void setTempo (double bpm)
    {
        bpm = juce::jlimit (vantrel::VantrelProcessor::minTempo, vantrel::VantrelProcessor::maxTempo, bpm);
        if (auto* p = processor())
            p->hostlessTempo.store (bpm);
        properties.getUserSettings()->setValue ("tempo", bpm);
    }

    // A dialog for the tempo: a number from 20 to 999; anything else leaves
    // the tempo as it was and says so.
    void askTempo()
    {
        auto* dialog = new juce::AlertWindow ("Tempo", "The tempo that Sync follows, 20 to 999 BPM",
                                              juce::MessageBoxIconType::NoIcon, window.get());
        skin (*dialog);
        dialog->addTextEditor ("bpm", juce::String (currentTempo()), "BPM");
        dialog->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        for (auto* child : dialog->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child))
                button->setWantsKeyboardFocus (false);
        dialog->enterModalState (true, juce::ModalCallbackFunction::create ([this, dialog] (int result)
                                 {
                                     if (result != 1)
                                         return;
                                     const auto text = dialog->getTextEditorContents ("bpm").trim();
                                     if (const auto bpm = tempoFromText (text))
                                         setTempo (*bpm);
                                     else
                                         tellTempoKept (text);
                                 }),
                                 true);
        if (auto* field = dialog->getTextEditor ("bpm"))
        {
            field->selectAll();
            field->grabKeyboardFocus();
        }
    }

    // Says that a typed tempo was not taken, in a dialog of the editor's look.
    void tellTempoKept (const juce::String& text)
    {
        auto* box = new juce::AlertWindow ("Tempo", "'" + text + "' is not a tempo from 20 to 999 BPM; the tempo stays "
                                                        + juce::String (currentTempo()) + " BPM",
                                           juce::MessageBoxIconType::NoIcon, window.get());
        skin (*box);
        box->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        box->enterModalState (true, nullptr, true);
    }

    // Gives a dialog the open editor's look (its skin's colours, selection
    // and buttons), so it does not come up in JUCE's default blue.
    void skin (juce::AlertWindow& dialog)
    {
        if (auto* p = processor())
            if (auto* editor = dynamic_cast<vantrel::VantrelEditor*> (p->getActiveEditor()))
                dialog.setLookAndFeel (&editor->getPanel().getLookAndFeel());
    }

    juce::PropertiesFile::Options settingsOptions;
    juce::ApplicationProperties properties;
    MenuBarLook menuBarLook;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

} // namespace vantrel

JUCE_CREATE_APPLICATION_DEFINE (vantrel::StandaloneApp)

namespace
{
    const char* const usage = "usage: vantrel [--version] [-h | --help]\n"
                              "Runs the Vantrel multi-band echo as an app on ALSA or JACK; audio settings,\n"
                              "state files and a reset are under Options in its menu bar.";
} // namespace

// Our own entry point (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_ENTRYPOINT): the
// options are read before JUCE starts, and the app starts only with a display.
int main (int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--version") == 0)
        {
            std::cout << JucePlugin_Name " " JucePlugin_VersionString << std::endl;
            return 0;
        }
        if (std::strcmp (argv[i], "--help") == 0 || std::strcmp (argv[i], "-h") == 0)
        {
            std::cout << usage << std::endl;
            return 0;
        }
        std::cerr << "vantrel: unknown option '" << argv[i] << "'; the options are --version and --help" << std::endl;
        return 2;
    }

    if (! vantrel::canOpenDisplay())
    {
        std::cerr << "vantrel: needs an X display (DISPLAY is "
                  << (std::getenv ("DISPLAY") != nullptr ? "'" + std::string (std::getenv ("DISPLAY")) + "', which cannot be opened" : std::string ("not set"))
                  << ")" << std::endl;
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
