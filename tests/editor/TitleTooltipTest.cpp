// The painted title names the product version in a tooltip.

#include "editor/VantrelEditor.h"

#include <gtest/gtest.h>

namespace vantrel
{
namespace
{
TEST (PanelTitle, ShowsTheVersionInItsTooltip)
{
    VantrelProcessor processor;
    VantrelEditor editor (processor);
    auto& panel = editor.getPanel();
    for (const auto where : { juce::Point<int> (40, 22), juce::Point<int> (300, 22) }) // the name, the byline
    {
        auto* under = dynamic_cast<juce::TooltipClient*> (panel.getComponentAt (where));
        ASSERT_NE (under, nullptr) << where.toString();
        EXPECT_EQ (under->getTooltip(), "Vantrel " VANTREL_VERSION) << where.toString();
    }
}
} // namespace
} // namespace vantrel
