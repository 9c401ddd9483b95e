#pragma once

// What the editor tests share: a processor with an editor opened on demand,
// in a scratch home folder, and helpers that run menu items and probe pixels.

#include "editor/Skins.h"
#include "editor/VantrelEditor.h"
#include "state/PresetLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vantrel
{

/** A processor in a scratch home folder, with an editor opened on demand. */
struct EditorFixture : public testing::Test
{
    void SetUp() override
    {
        skinIndex() = 0;
        // The test environment points the home folder at a scratch folder.
        ASSERT_TRUE (PresetLibrary::defaultUserFolder().getFullPathName().contains ("vantrel-tests-"));
        PresetLibrary::defaultUserFolder().deleteRecursively();
        processor = std::make_unique<VantrelProcessor>();
    }

    VantrelEditor& openEditor()
    {
        editor = std::make_unique<VantrelEditor> (*processor);
        return *editor;
    }

    VantrelPanel& panel() { return editor->getPanel(); }

    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    float raw (const char* id) const { return processor->parameters.getRawParameterValue (id)->load(); }

    std::unique_ptr<VantrelProcessor> processor;
    std::unique_ptr<VantrelEditor> editor;
};

// Runs the action of the menu item with this text, searching submenus too.
inline bool runMenuItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
    {
        auto& item = it.getItem();
        if (item.text == text && item.subMenu == nullptr)
        {
            if (item.action != nullptr)
                item.action();
            return true;
        }
    }
    return false;
}

inline const juce::PopupMenu::Item* findMenuItem (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

inline bool anyPixel (const juce::Image& image, juce::Rectangle<int> area, std::function<bool (juce::Colour)> test)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                return true;
    return false;
}

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

} // namespace vantrel
