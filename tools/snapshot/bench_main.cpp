// vantrel-editor-bench: what the editor costs the message thread. Prints the
// time of one full software paint of the editor and of the band view at the
// default and the largest window size, and the message thread's CPU while an
// editor sits open and idle in a real window (its timers and repaints
// included). Needs a display (Xvfb will do).

#include "snapshot/EditorScene.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <vector>

using namespace vantrel;
using namespace vantrel::tools;

namespace
{
    // A bare X server without a window manager lacks atoms JUCE asks for; its
    // errors must not end the process.
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    // Median and fastest of repeated paints, in milliseconds.
    template <typename PaintFunction>
    std::pair<double, double> timePaints (int repeats, PaintFunction&& paintOnce)
    {
        std::vector<double> ms;
        for (int i = 0; i < repeats; ++i)
        {
            const auto start = juce::Time::getHighResolutionTicks();
            paintOnce();
            ms.push_back (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1000.0);
        }
        std::sort (ms.begin(), ms.end());
        return { ms[ms.size() / 2], ms.front() };
    }

    void paintFigures (int width, int repeats)
    {
        EditorSceneOptions options;
        options.width = width;
        options.presetName = "Room Hit";
        options.waveSeconds = 2.0;
        options.hoverBand = 9;
        juce::String error;
        auto scene = EditorScene::create (options, error);
        if (scene == nullptr)
        {
            std::cerr << "vantrel-editor-bench: " << error << "\n";
            return;
        }

        auto& editor = *scene->editor;
        const float scale = (float) width / (float) VantrelPanel::logicalWidth;

        juce::Image whole (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
        const auto [editorMedian, editorBest] = timePaints (repeats, [&]
                                                            {
                                                                juce::Graphics g (whole);
                                                                editor.paintEntireComponent (g, true);
                                                            });

        auto& view = editor.getPanel().view;
        const auto viewSize = (view.getLocalBounds().toFloat() * scale).getSmallestIntegerContainer();
        juce::Image viewImage (juce::Image::ARGB, viewSize.getWidth(), viewSize.getHeight(), true);
        const auto [viewMedian, viewBest] = timePaints (repeats, [&]
                                                        {
                                                            juce::Graphics g (viewImage);
                                                            g.addTransform (juce::AffineTransform::scale (scale));
                                                            view.paintEntireComponent (g, true);
                                                        });

        std::cout << "  window " << width << " x " << editor.getHeight() << ": whole editor " << editorMedian
                  << " ms (best " << editorBest << "), band view " << viewSize.getWidth() << " x "
                  << viewSize.getHeight() << " " << viewMedian << " ms (best " << viewBest << ")\n";
    }

    double idleCpuPercent (double seconds)
    {
        const double cpuStart = threadCpuSeconds();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
        const double cpu = threadCpuSeconds() - cpuStart;
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        return 100.0 * cpu / wall;
    }

    // What any JUCE window costs this machine's message thread while idle (its
    // event loop and repaint clock), so the editor's own share can be told apart.
    void emptyWindowFigure (double seconds)
    {
        juce::Component blank;
        blank.setOpaque (true);
        blank.setSize (960, 600);
        blank.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        blank.setVisible (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
        std::cout << "  an empty JUCE window of 960 x 600, for comparison: " << idleCpuPercent (seconds)
                  << " % of one core\n";
        blank.removeFromDesktop();
    }

    void idleFigures (int width, double seconds)
    {
        EditorSceneOptions options;
        options.width = width;
        juce::String error;
        auto scene = EditorScene::create (options, error);
        auto& editor = *scene->editor;

        editor.setOpaque (true);
        editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor.setVisible (true);
        // Settle: the first frames map the window and paint it whole.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

        std::cout << "  window " << width << " x " << editor.getHeight() << ": " << idleCpuPercent (seconds)
                  << " % of one core over " << seconds << " s\n";
        editor.removeFromDesktop();
    }
} // namespace

int main (int argc, char** argv)
{
    XSetErrorHandler (ignoreXError);
    juce::ScopedJuceInitialiser_GUI juce;

    double idleSeconds = 5.0;
    int repeats = 40;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String arg (argv[i]);
        if (arg == "--seconds")
            idleSeconds = juce::jlimit (0.5, 600.0, juce::String (argv[i + 1]).getDoubleValue());
        else if (arg == "--repeats")
            repeats = juce::jlimit (1, 10000, juce::String (argv[i + 1]).getIntValue());
    }

    std::cout << "One full software paint (median of " << repeats << "):\n";
    paintFigures (960, repeats);
    paintFigures (1920, repeats);

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cout << "No display: the idle figure needs one (run under xvfb-run).\n";
        return 0;
    }

    {
        // The panel's timers build the whole state tree 15 times a second
        // (undo polling and the modified mark).
        VantrelProcessor processor;
        const auto [median, best] = timePaints (repeats * 5, [&] { processor.state().isModified(); });
        std::cout << "One modified-mark check (a state tree built and compared): " << median * 1000.0 << " us (best "
                  << best * 1000.0 << ")\n";
    }

    std::cout << "Message-thread CPU of an open, idle editor (timers and repaints included):\n";
    idleFigures (960, idleSeconds);
    idleFigures (1920, idleSeconds);
    emptyWindowFigure (idleSeconds);
    return 0;
}
