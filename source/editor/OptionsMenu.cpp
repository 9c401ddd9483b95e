/*
 * Builds the panel's options popup and shows it asynchronously under the options button. It holds
 * three edits of the curve on the shown page and slot, two view toggles and a skin submenu. Every
 * action goes through act, which wraps it so it runs against the panel only while the SafePointer
 * still holds it. Page, slot and kind are read when the item is clicked, not when the menu is
 * built.
 */
#include "editor/CurveOperations.h"
#include "editor/CurvePages.h"
#include "editor/Skins.h"
#include "editor/VantrelPanel.h"

namespace vantrel
{

juce::PopupMenu VantrelPanel::optionsMenu()
{
    // Every action reads the view's page and slot when it runs, and does
    // nothing once the panel is gone.
    const juce::Component::SafePointer<VantrelPanel> safeThis (this);
    auto act = [safeThis] (std::function<void (VantrelPanel&)> action)
    {
        return [safeThis, action]
        {
            if (safeThis != nullptr)
                action (*safeThis);
        };
    };
    // An out-of-range page index falls back to the Delay page through curvePage.
    auto currentKind = [] (const VantrelPanel& p) { return curvePage (p.view.page).kind; };

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lnf);
    menu.addItem ("Random curve", act ([currentKind] (VantrelPanel& p)
                                       {
                                           juce::Random random;
                                           // Each click gets a fresh seed, so repeated choices
                                           // give different curves.
                                           random.setSeedRandomly();
                                           randomiseCurve (p.processor.curves, p.view.slot, currentKind (p), random);
                                       }));
    menu.addItem ("Reset", act ([currentKind] (VantrelPanel& p)
                                { resetCurve (p.processor.curves, p.view.slot, currentKind (p)); }));
    menu.addItem ("Interpolate 1 to 8", act ([currentKind] (VantrelPanel& p)
                                             { interpolateSlots (p.processor.curves, currentKind (p)); }));
    menu.addSeparator();
    // The tick shows the flag as it was when the menu was built; the action flips whatever the
    // flag is at click time.
    menu.addItem ("Wave visualization", true, view.showWave,
                  act ([] (VantrelPanel& p) { p.view.showWave = ! p.view.showWave; }));
    menu.addItem ("Snap to grid", true, view.snapToGrid,
                  act ([] (VantrelPanel& p) { p.view.snapToGrid = ! p.view.snapToGrid; }));

    juce::PopupMenu skins;
    for (int k = 0; k < Skin::names.size(); ++k)
        skins.addItem (Skin::names[k], true, k == skinIndex(), act ([k] (VantrelPanel& p)
                                                                     {
                                                                         chooseSkin (k);
                                                                         // The skin choice is stored first, then the panel is
                                                                         // told to apply it.
                                                                         p.applySkin();
                                                                     }));
    menu.addSubMenu ("Skin", skins);

    return menu;
}

void VantrelPanel::showOptions()
{
    optionsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (optionsButton));
}

} // namespace vantrel
