/*
 * Runs the preset box, the preset menu and the preset dialogs. The box polls textSource on its
 * timer and repaints only when the text changes; a click inside it opens the menu built from the
 * library's entries. Saving is a chain: the name dialog passes the typed text to saveTypedName,
 * which reopens the dialog with a reason, asks about a factory name or an existing preset, or
 * saves. Each dialog is a heap AlertWindow made modal with deletion on dismissal, and its pointer
 * is kept in a panel member.
 */
#include "editor/PanelColours.h"
#include "editor/VantrelPanel.h"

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
    // The 1 px inset keeps the outline inside the component.
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colour (0xff0b0c10));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (panelColours::line.brighter (0.4f));
    g.drawRoundedRectangle (r, 5.0f, 1.0f);

    g.setColour (juce::Colours::white);
    const juce::Font font (16.0f, juce::Font::bold);
    g.setFont (font);
    // The margins are 8 px on both sides; jmax keeps a narrow box from giving a negative width.
    const juce::Rectangle<int> area { 8, 0, juce::jmax (getWidth() - 16, 0), getHeight() };

    // A name too long for the box is shortened, never the modified mark after it.
    const juce::String mark (" *");
    // The text is drawn in one call when there is no mark or the whole text fits. Otherwise, for
    // "A very long name *", the name alone is fitted and right-aligned into the space left after
    // the mark's width. The mark is drawn just after it, so only the name gets shortened.
    if (! shownText.endsWith (mark) || font.getStringWidthFloat (shownText) <= (float) area.getWidth())
    {
        g.drawFittedText (shownText, area, juce::Justification::centred, 1);
        return;
    }

    auto nameArea = area;
    // The mark's width is rounded up so that its two characters are never clipped.
    const auto markArea = nameArea.removeFromRight (juce::roundToInt (std::ceil (font.getStringWidthFloat (mark))));
    g.drawFittedText (shownText.dropLastCharacters (mark.length()), nameArea, juce::Justification::centredRight, 1);
    g.drawText (mark, markArea, juce::Justification::centredLeft, false);
}

void VantrelPanel::PresetBox::timerCallback()
{
    // Without a source, the box keeps its current text.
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
    // The " *" suffix here is the same one PresetBox::paint looks for to keep the mark visible.
    return state.getPresetName() + (state.isModified() ? " *" : "");
}

void VantrelPanel::stepPreset (int delta)
{
    processor.presets().step (delta);
}

juce::PopupMenu VantrelPanel::presetMenu()
{
    auto& library = processor.presets();
    const auto entries = library.entries();
    const juce::Component::SafePointer<VantrelPanel> safeThis (this);

    // The entries come in the menu's order: factory presets group by group,
    // then the user's. The preset loaded is ticked where it came from.
    struct Group
    {
        juce::String name;
        juce::PopupMenu menu;
        bool holdsCurrent = false;
    };
    std::vector<Group> groups;
    juce::PopupMenu user, rename, remove;
    bool currentIsFactory = false, currentIsUser = false;

    for (const auto& entry : entries)
    {
        const bool isCurrent = library.isCurrent (entry);
        if (entry.factory)
        {
            // A new submenu starts whenever the group name differs from the previous entry's, so a
            // group name that reappears after another group gets a second submenu.
            if (groups.empty() || groups.back().name != entry.group)
                groups.push_back ({ entry.group, {}, false });
            groups.back().menu.addItem (entry.name, true, isCurrent, entry.load);
            // A group's submenu, and the Factory presets item, are ticked when they hold the
            // loaded preset.
            groups.back().holdsCurrent = groups.back().holdsCurrent || isCurrent;
            currentIsFactory = currentIsFactory || isCurrent;
        }
        else
        {
            user.addItem (entry.name, true, isCurrent, entry.load);
            // Rename proposes the current name, with no problem text.
            rename.addItem (entry.name, [safeThis, name = entry.name]
                            {
                                if (safeThis != nullptr)
                                    safeThis->askNewName (name, name, {});
                            });
            remove.addItem (entry.name, [safeThis, name = entry.name]
                            {
                                if (safeThis != nullptr)
                                    safeThis->askToDelete (name);
                            });
            currentIsUser = currentIsUser || isCurrent;
        }
    }

    juce::PopupMenu factory;
    for (auto& group : groups)
        factory.addSubMenu (group.name, group.menu, true, nullptr, group.holdsCurrent);

    // Each user entry adds one rename item, so this counts the user presets.
    const bool anyUserPreset = rename.getNumItems() > 0;
    // When there are no user presets, a disabled line says so.
    if (! anyUserPreset)
        user.addItem ("(no presets yet)", false, false, nullptr);

    const auto save = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->askPresetName();
    };
    user.addSeparator();
    // "Save preset..." here and "Save..." at the top share the same action.
    user.addItem ("Save preset...", save);
    user.addSubMenu ("Rename...", rename, anyUserPreset);
    user.addSubMenu ("Delete...", remove, anyUserPreset);
    // The folder is created first, so Show folder also works before any preset has been saved.
    user.addItem ("Show folder", [folder = library.getUserFolder()]
                  {
                      folder.createDirectory();
                      folder.revealToUser();
                  });

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lnf);
    menu.addItem ("Save...", save);
    menu.addSeparator();
    menu.addSubMenu ("Factory presets", factory, true, nullptr, currentIsFactory);
    menu.addSubMenu ("User", user, true, nullptr, currentIsUser);
    return menu;
}

void VantrelPanel::showPresets()
{
    // The menu opens below the preset box without blocking.
    presetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (presetBox));
}

void VantrelPanel::askPresetName()
{
    // Proposes the loaded preset's name, with no problem text.
    askPresetName (processor.state().getPresetName(), {});
}

void VantrelPanel::askPresetName (const juce::String& proposed, const juce::String& problem)
{
    // The dialog calls this lambda only after its SafePointer check, so the captured this is still
    // alive when it runs.
    openNameDialog ("Save preset", problem, proposed, "Save", [this] (const juce::String& typed) { saveTypedName (typed); });
}

void VantrelPanel::openNameDialog (const juce::String& title, const juce::String& message, const juce::String& proposed,
                                   const juce::String& action, std::function<void (const juce::String&)> accepted)
{
    auto* window = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, this);
    window->setLookAndFeel (&lnf);
    window->addTextEditor ("name", proposed, "Name", false);
    // Result 1 is the action and 0 is Cancel; Return accepts and Escape cancels.
    window->addButton (action, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // Return and Escape reach the dialog from the Name field; no button holds
    // the focus, so a key press cannot act before the name is typed.
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);
    nameDialog = window;

    window->enterModalState (true, juce::ModalCallbackFunction::create (
                                       [window, accepted, safeThis = juce::Component::SafePointer<VantrelPanel> (this)] (int result)
                                       {
                                           // The text is read for both buttons, but it is passed
                                           // on only for result 1 and only while the panel exists.
                                           const auto typed = window->getTextEditorContents ("name");
                                           if (result == 1 && safeThis != nullptr)
                                               accepted (typed);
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

void VantrelPanel::saveTypedName (const juce::String& typedName, bool factoryNameAccepted)
{
    // A name that cannot be used reopens the dialog at once, with the text as
    // typed and the reason; a factory preset's name, or one that names an
    // existing preset, asks first.
    const auto name = typedName.trim();
    // Example: "  Echo " is trimmed to "Echo". If a rule refuses it, the dialog reopens with the
    // untrimmed text and the reason. If Echo is a factory name, the question comes first, and a
    // yes returns here with factoryNameAccepted set; that skips the factory test and goes on to
    // the existing-preset check.
    const auto problem = PresetLibrary::nameProblem (name);
    if (problem.isNotEmpty())
        askPresetName (typedName, problem);
    else if (! factoryNameAccepted && PresetLibrary::factoryPresetNames().contains (name))
        askToShareFactoryName (name);
    else if (processor.presets().userPresetExists (name))
        askToReplace (name);
    else
        savePreset (name);
}

juce::AlertWindow* VantrelPanel::openQuestion (const juce::String& title, const juce::String& question,
                                               const juce::String& action, std::function<void (bool)> answered)
{
    auto* window = new juce::AlertWindow (title, question, juce::MessageBoxIconType::NoIcon, this);
    window->setLookAndFeel (&lnf);
    // The action button has no key, so only a click can answer yes.
    window->addButton (action, 1);
    // Return is the safe choice: it changes nothing.
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            button->setWantsKeyboardFocus (false);
    questionDialog = window;
    window->enterModalState (true, juce::ModalCallbackFunction::create (
                                       [answered, safeThis = juce::Component::SafePointer<VantrelPanel> (this)] (int result)
                                       {
                                           // Any result other than 1, whether from Cancel, Return
                                           // or Escape, answers no.
                                           if (safeThis != nullptr)
                                               answered (result == 1);
                                       }),
                             true);
    return window;
}

void VantrelPanel::askToShareFactoryName (const juce::String& name)
{
    openQuestion ("Factory preset name",
                  "\"" + name + "\" is the name of a factory preset. Save your own preset under the same name? "
                  "The menu lists it under User.",
                  "Save", [this, name] (bool yes)
                  {
                      if (yes)
                          saveTypedName (name, true);
                      else
                          askPresetName (name, {});
                  });
}

void VantrelPanel::askToDelete (const juce::String& name)
{
    openQuestion ("Delete preset", "Delete the preset \"" + name + "\"? Its file is removed.", "Delete",
                  [this, name] (bool yes)
                  {
                      if (yes)
                          if (const auto problem = processor.presets().remove (name); problem.isNotEmpty())
                              showPresetMessage ("Delete preset", problem);
                  });
}

void VantrelPanel::askNewName (const juce::String& name, const juce::String& proposed, const juce::String& problem)
{
    // A name the rules refuse comes back with the reason.
    openNameDialog ("Rename preset", problem.isNotEmpty() ? problem : "New name for \"" + name + "\":", proposed, "Rename",
                    [this, name] (const juce::String& typed)
                    {
                        // A refused name reopens the dialog with the typed text and the reason,
                        // until a rename succeeds or is cancelled.
                        if (const auto why = processor.presets().rename (name, typed); why.isNotEmpty())
                            askNewName (name, typed, why);
                    });
}

void VantrelPanel::showPresetMessage (const juce::String& title, const juce::String& message)
{
    // The message box in the panel's look, closed by its button, Return or Escape.
    auto* box = new juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, this);
    box->setLookAndFeel (&lnf);
    box->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    messageBox = box;
    // There is no callback; the box is deleted when dismissed.
    box->enterModalState (true, nullptr, true);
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
                                           // Replace saves under the name; Cancel returns to the
                                           // name dialog with that name proposed.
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
    // Only failed and invalidName show a message; any other status passes back silently, and the
    // caller gets the result either way.
    if (result.status == PresetLibrary::SaveResult::failed || result.status == PresetLibrary::SaveResult::invalidName)
        showPresetMessage ("Save preset", result.message);
    return result;
}

} // namespace vantrel
