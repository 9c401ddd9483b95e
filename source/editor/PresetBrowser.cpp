#include "editor/PanelColours.h"
#include "editor/VantrelPanel.h"

#include <algorithm>
#include <map>
#include <vector>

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
    const juce::Font font (16.0f, juce::Font::bold);
    g.setFont (font);
    const juce::Rectangle<int> area { 8, 0, juce::jmax (getWidth() - 16, 0), getHeight() };

    // A name too long for the box is shortened, never the modified mark after it.
    const juce::String mark (" *");
    if (! shownText.endsWith (mark) || font.getStringWidthFloat (shownText) <= (float) area.getWidth())
    {
        g.drawFittedText (shownText, area, juce::Justification::centred, 1);
        return;
    }

    auto nameArea = area;
    const auto markArea = nameArea.removeFromRight (juce::roundToInt (std::ceil (font.getStringWidthFloat (mark))));
    g.drawFittedText (shownText.dropLastCharacters (mark.length()), nameArea, juce::Justification::centredRight, 1);
    g.drawText (mark, markArea, juce::Justification::centredLeft, false);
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

namespace
{
    // The factory presets' group: the first word of their names that at
    // least three of them share (Resonator, Room, Unreal, Warm), else "More".
    juce::String groupOf (const juce::String& name, const std::map<juce::String, int>& firstWords)
    {
        const auto word = name.upToFirstOccurrenceOf (" ", false, false);
        const auto found = firstWords.find (word);
        return found != firstWords.end() && found->second >= 3 ? word : juce::String ("More");
    }
} // namespace

juce::PopupMenu VantrelPanel::presetMenu()
{
    const auto entries = processor.presets().entries();
    const auto current = processor.state().getPresetName();
    const juce::Component::SafePointer<VantrelPanel> safeThis (this);

    // The factory presets in groups, each group in list order; the groups in
    // the order of their first preset, "More" last.
    std::map<juce::String, int> firstWords;
    for (const auto& entry : entries)
        if (entry.factory)
            ++firstWords[entry.name.upToFirstOccurrenceOf (" ", false, false)];

    struct Group
    {
        juce::String name;
        juce::PopupMenu menu;
        bool holdsCurrent = false;
    };
    std::vector<Group> groups;
    juce::PopupMenu user;
    bool anyUserPreset = false, currentIsFactory = false, currentTicked = false;

    for (const auto& entry : entries)
    {
        // The current preset is ticked once, where it is listed first.
        const bool isCurrent = ! currentTicked && entry.name == current;
        currentTicked = currentTicked || isCurrent;
        if (entry.factory)
        {
            const auto group = groupOf (entry.name, firstWords);
            auto it = std::find_if (groups.begin(), groups.end(), [&] (const Group& g) { return g.name == group; });
            if (it == groups.end())
                it = groups.insert (group == "More" || groups.empty() || groups.back().name != "More" ? groups.end()
                                                                                                   : groups.end() - 1,
                                    Group { group, {}, false });
            it->menu.addItem (entry.name, true, isCurrent, entry.load);
            it->holdsCurrent = it->holdsCurrent || isCurrent;
            currentIsFactory = currentIsFactory || isCurrent;
        }
        else
        {
            user.addItem (entry.name, true, isCurrent, entry.load);
            anyUserPreset = true;
        }
    }

    juce::PopupMenu factory;
    for (auto& group : groups)
        factory.addSubMenu (group.name, group.menu, true, nullptr, group.holdsCurrent);

    if (! anyUserPreset)
        user.addItem ("(no presets yet)", false, false, nullptr);

    const auto save = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->askPresetName();
    };
    user.addSeparator();
    user.addItem ("Save preset...", save);
    user.addItem ("Show folder", [folder = processor.presets().getUserFolder()]
                  {
                      folder.createDirectory();
                      folder.revealToUser();
                  });

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lnf);
    menu.addItem ("Save...", save);
    menu.addSeparator();
    menu.addSubMenu ("Factory presets", factory, true, nullptr, currentIsFactory);
    menu.addSubMenu ("User", user, true, nullptr, currentTicked && ! currentIsFactory);
    return menu;
}

void VantrelPanel::showPresets()
{
    presetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (presetBox));
}

void VantrelPanel::askPresetName()
{
    askPresetName (processor.state().getPresetName(), {});
}

void VantrelPanel::askPresetName (const juce::String& proposed, const juce::String& problem)
{
    auto* window = new juce::AlertWindow ("Save preset", problem, juce::MessageBoxIconType::NoIcon, this);
    window->setLookAndFeel (&lnf);
    window->addTextEditor ("name", proposed, "Name", false);
    window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Return and Escape reach the dialog from the Name field; no button holds
    // the focus, so a key press cannot save before the name is typed.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);
    nameDialog = window;

    window->enterModalState (true, juce::ModalCallbackFunction::create (
                                       [window, safeThis = juce::Component::SafePointer<VantrelPanel> (this)] (int result)
                                       {
                                           const auto name = window->getTextEditorContents ("name");
                                           if (result == 1 && safeThis != nullptr)
                                               safeThis->saveTypedName (name);
                                       }),
                             true);

    // The field is the only part of the dialog that takes the focus, so it has
    // it whenever the dialog's window has the system's focus, and its whole
    // text is selected as it takes it: typing replaces the current name.
    if (auto* field = window->getTextEditor ("name"))
    {
        field->selectAll();
        field->grabKeyboardFocus();
    }
}

void VantrelPanel::saveTypedName (const juce::String& typedName)
{
    // A name that cannot be used reopens the dialog at once, with the text as
    // typed and the reason; one that names an existing preset asks first.
    const auto name = typedName.trim();
    const auto problem = PresetLibrary::nameProblem (name);
    if (problem.isNotEmpty())
        askPresetName (typedName, problem);
    else if (processor.presets().userPresetExists (name))
        askToReplace (name);
    else
        savePreset (name);
}

void VantrelPanel::askToReplace (const juce::String& name)
{
    auto* window = new juce::AlertWindow ("Replace preset", "A preset named \"" + name + "\" exists. Replace it?",
                                          juce::MessageBoxIconType::NoIcon, this);
    window->setLookAndFeel (&lnf);
    window->addButton ("Replace", 1);
    // Return is the safe choice: it keeps the preset that is there.
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);
    replaceDialog = window;

    window->enterModalState (true, juce::ModalCallbackFunction::create (
                                       [name, safeThis = juce::Component::SafePointer<VantrelPanel> (this)] (int result)
                                       {
                                           if (safeThis == nullptr)
                                               return;
                                           if (result == 1)
                                               safeThis->savePreset (name);
                                           else
                                               safeThis->askPresetName (name, {});
                                       }),
                             true);
}

PresetLibrary::SaveResult VantrelPanel::savePreset (const juce::String& typedName)
{
    auto result = processor.presets().save (typedName);
    if (result.status == PresetLibrary::SaveResult::failed || result.status == PresetLibrary::SaveResult::invalidName)
    {
        // The message box in the panel's look, closed by its button, Return or Escape.
        auto* box = new juce::AlertWindow ("Save preset", result.message, juce::MessageBoxIconType::NoIcon, this);
        box->setLookAndFeel (&lnf);
        box->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        messageBox = box;
        box->enterModalState (true, nullptr, true);
    }
    return result;
}

} // namespace vantrel
