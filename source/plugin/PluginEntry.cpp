#include "editor/VantrelEditor.h"

// The plug-in wrappers' factory: one processor per plug-in instance, with the
// editor layer installed so hosts can open its window.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    vantrel::VantrelProcessor::setEditorFactory (&vantrel::createVantrelEditor);
    return new vantrel::VantrelProcessor();
}
