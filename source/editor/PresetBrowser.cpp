#include "editor/PanelColours.h"
#include "editor/VantrelPanel.h"

namespace vantrel
{

void VantrelPanel::PresetBox::mouseUp (const juce::MouseEvent& e)
{
    // A press dragged out of the box and released outside does nothing.
    if (getLocalBounds().contains (e.getPosition()) && onClick != nullptr)
        onClick();
}

void VantrelPanel::PresetBox::paint (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (0xff0b0c10));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (panelColours::line.brighter (0.4f));
    g.drawRoundedRectangle (r, 5.0f, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (16.0f, juce::Font::bold));
    g.drawFittedText (shownText, { 8, 0, juce::jmax (getWidth() - 16, 0), getHeight() }, juce::Justification::centred, 1);
}

void VantrelPanel::PresetBox::timerCallback()
{
    if (textSource == nullptr)
        return;

    const auto text = textSource();
    if (text != shownText)
    {
        shownText = text;
        setDescription (shownText);
        repaint();
    }
}

//==============================================================================
juce::String VantrelPanel::presetBoxText() const
{
    const auto& state = processor.state();
    return state.getPresetName() + (state.isModified() ? " *" : "");
}

void VantrelPanel::stepPreset (int delta)
{
    processor.presets().step (delta);
}

juce::PopupMenu VantrelPanel::presetMenu()
{
    juce::PopupMenu factory, user;
    bool anyUserPreset = false;

    for (const auto& entry : processor.presets().entries())
    {
        if (entry.factory)
        {
            factory.addItem (entry.name, entry.load);
        }
        else
        {
            user.addItem (entry.name, entry.load);
            anyUserPreset = true;
        }
    }

    if (! anyUserPreset)
        user.addItem ("(no presets yet)", false, false, nullptr);

    user.addSeparator();
    user.addItem ("Save preset...", [safeThis = juce::Component::SafePointer<VantrelPanel> (this)]
                  {
                      if (safeThis != nullptr)
                          safeThis->askPresetName();
                  });
    user.addItem ("Show folder", [folder = processor.presets().getUserFolder()]
                  {
                      folder.createDirectory();
                      folder.revealToUser();
                  });

    juce::PopupMenu menu;
    menu.addSubMenu ("Factory presets", factory);
    menu.addSubMenu ("User", user);
    return menu;
}

void VantrelPanel::showPresets()
{
    presetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (presetBox));
}

void VantrelPanel::askPresetName()
{
    auto* window = new juce::AlertWindow ("Save preset", {}, juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", processor.state().getPresetName(), "Name", false);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    window->enterModalState (true, juce::ModalCallbackFunction::create (
                                       [window, safeThis = juce::Component::SafePointer<VantrelPanel> (this)] (int result)
                                       {
                                           const auto name = window->getTextEditorContents ("name");
                                           if (result == 1 && safeThis != nullptr)
                                               safeThis->savePreset (name);
                                       }),
                             true);
}

PresetLibrary::SaveResult VantrelPanel::savePreset (const juce::String& typedName)
{
    auto result = processor.presets().save (typedName);
    if (result.status == PresetLibrary::SaveResult::failed)
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, "Save preset", result.message,
                                                {}, this);
    return result;
}

} // namespace vantrel
