// The Standalone app's settings file, in a real window: Ctrl-C (SIGINT) and
// SIGTERM keep the plug-in state as a close does, and a settings file the app
// cannot use is set aside with one message instead of crashing every start.

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "plugin/AppWindows.h"
#include "state/HostStateBlock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstring>

using vantrel::test::findOtherProcessWindow;
using vantrel::test::windowProperty;

namespace
{
    const juce::File settings ("~/.config/Vantrel.settings");

    struct StandaloneSettings : public testing::Test
    {
        void SetUp() override
        {
            display = XOpenDisplay (nullptr);
            ASSERT_NE (display, nullptr) << "needs an X display";
            // Atoms a desktop has before the app starts (JUCE only uses atoms that exist).
            for (const auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE",
                                      "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE" })
                XInternAtom (display, name, False);
            XSync (display, False);
            clearSettings();
        }

        void TearDown() override
        {
            app.kill();
            clearSettings();
            if (display != nullptr)
                XCloseDisplay (display);
        }

        static void clearSettings()
        {
            for (const auto& f : settings.getParentDirectory().findChildFiles (juce::File::findFiles, false, "Vantrel.settings*"))
                f.deleteFile();
        }

        Window waitForWindow (const juce::String& title, int milliseconds)
        {
            for (int waited = 0; waited < milliseconds; waited += 100)
            {
                if (const auto window = findOtherProcessWindow (display, title))
                    return window;
                juce::Thread::sleep (100);
            }
            return 0;
        }

        // Starts the app and waits until its window is up and its audio started.
        Window start()
        {
            if (! app.start (juce::StringArray { VANTREL_STANDALONE_APP }, 0))
                return 0;
            const auto window = waitForWindow ("Vantrel", 30000);
            juce::Thread::sleep (2000); // its audio devices open after the window appears
            return window;
        }

        int processOf (Window window)
        {
            const auto pid = windowProperty (display, window, XInternAtom (display, "_NET_WM_PID", False), XA_CARDINAL);
            return pid.empty() ? 0 : (int) pid[0];
        }

        // Closes the window as a window manager's close button does.
        void close (Window window) { vantrel::test::requestClose (display, window); }

        bool finished()
        {
            const bool done = app.waitForProcessToFinish (30000);
            if (! done)
                app.kill();
            return done;
        }

        // The plug-in state the settings file holds, as XML text; empty when none.
        static juce::String savedState()
        {
            const auto xml = juce::parseXML (settings);
            if (xml == nullptr)
                return {};
            for (const auto* value : xml->getChildIterator())
            {
                if (value->getStringAttribute ("name") != "filterState")
                    continue;
                juce::MemoryBlock block;
                if (! block.fromBase64Encoding (value->getStringAttribute ("val")))
                    return {};
                const auto state = vantrel::parseHostStateBlock (block.getData(), (int) block.getSize());
                return state != nullptr ? state->toString() : juce::String();
            }
            return {};
        }

        static bool run (const juce::StringArray& arguments)
        {
            juce::ChildProcess tool;
            return tool.start (arguments, 0) && tool.waitForProcessToFinish (10000) && tool.getExitCode() == 0;
        }

        Display* display = nullptr;
        juce::ChildProcess app;
    };
} // namespace

// An edit made with the mouse, then Ctrl-C or SIGTERM: the app quits cleanly,
// the settings keep the edited state, and the next start plays it.
TEST_F (StandaloneSettings, CtrlCAndSigtermKeepTheEditAsACloseDoes)
{
    for (const int signal : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (signal == SIGINT ? "SIGINT" : "SIGTERM");
        clearSettings();
        const auto window = start();
        ASSERT_NE (window, 0u) << "the app's window did not appear";

        // A click in the band view draws on the Delay page.
        XWindowAttributes attributes;
        XGetWindowAttributes (display, window, &attributes);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        const int menuBar = 24;
        ASSERT_TRUE (run ({ "xdotool", "mousemove", juce::String (x + attributes.width / 2),
                            juce::String (y + menuBar + (attributes.height - menuBar) * 2 / 5) }));
        juce::Thread::sleep (300);
        ASSERT_TRUE (run ({ "xdotool", "click", "1" }));
        juce::Thread::sleep (500);

        const int pid = processOf (window);
        ASSERT_GT (pid, 0);
        ASSERT_EQ (::kill (pid, signal), 0);
        ASSERT_TRUE (finished()) << "the app did not quit";
        EXPECT_EQ (app.getExitCode(), 0u);

        const auto edited = savedState();
        ASSERT_TRUE (edited.isNotEmpty()) << "the plug-in state was not saved: " << settings.loadFileAsString();
        EXPECT_TRUE (edited.contains ("modified=\"1\"")) << "the click's edit is not in the saved state";

        // Started again, it plays the edited state, which a close keeps.
        const auto again = start();
        ASSERT_NE (again, 0u);
        close (again);
        ASSERT_TRUE (finished());
        EXPECT_EQ (savedState(), edited);
    }
}

// A settings file the app cannot use is moved aside whole, the app starts
// with defaults and says once what it set aside and why; the next start is
// quiet.
TEST_F (StandaloneSettings, ASettingsFileItCannotUseIsSetAsideWithOneMessage)
{
    const auto value = [] (const char* state)
    {
        return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"tempo\" val=\"97\"/>\n"
                             "  <VALUE name=\"filterState\" val=\"")
               + state + "\"/>\n</PROPERTIES>\n";
    };
    const struct
    {
        const char* what;
        juce::String text;
    } cases[] {
        { "a state whose size is negative", value ("-1.AAAA") },
        { "a state of 2 GB", value ("2000000000.AAAA") },
        { "a state that is not a state", value ("4.AAAAAA") },
        { "a file that is not XML", "\x01\x02 not a settings file" },
        { "elements nested past any limit", juce::String::repeatedString ("<a>", 5000) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearSettings();
        ASSERT_TRUE (settings.replaceWithData (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8()));

        const auto window = start();
        ASSERT_NE (window, 0u) << "the app did not start";
        EXPECT_NE (waitForWindow ("Settings set aside", 5000), 0u) << "the app did not say what it set aside";
        const auto aside = settings.getSiblingFile ("Vantrel.settings.unreadable");
        EXPECT_EQ (aside.loadFileAsString(), c.text) << "the file was not kept whole";
        close (window);
        ASSERT_TRUE (finished());
        EXPECT_EQ (app.getExitCode(), 0u);
        EXPECT_TRUE (savedState().isNotEmpty()) << "the app did not start over with settings of its own";

        // The next start reads its own new settings, without a word.
        ASSERT_NE (start(), 0u);
        EXPECT_EQ (waitForWindow ("Settings set aside", 1000), 0u);
        close (findOtherProcessWindow (display, "Vantrel"));
        ASSERT_TRUE (finished());
    }
}
