#include "state/PluginState.h"

#include "state/CurveText.h"
#include "state/HostStateBlock.h"
#include "state/ParameterTable.h"

#include <cmath>
#include <limits>

namespace vantrel
{
namespace
{
    const juce::Identifier paramsType ("PARAMS");
    const juce::Identifier paramType ("PARAM");
    const juce::Identifier curvesType ("CURVES");
    const juce::Identifier idProperty ("id");
    const juce::Identifier valueProperty ("value");
    const juce::Identifier presetNameProperty ("presetName");
    const juce::Identifier mixLockedProperty ("mixLocked");
    const juce::Identifier editorWidthProperty ("editorWidth");
    const juce::Identifier stateProperty ("state");

    // The Delay curve is stored under curve index 0 and the Pan curve under 2.
    juce::Identifier curveProperty (int slot, CurveKind kind)
    {
        return "b" + juce::String (slot) + "c" + juce::String (kind == CurveKind::Delay ? 0 : 2);
    }

    // A whole number stored as text: its leading decimal number truncated
    // toward zero (0 when it has none) and limited to the int range. Read as a
    // double, so that no text, however long, can overflow on the way.
    int readStoredInt (const juce::var& value)
    {
        const double v = value.toString().getDoubleValue();
        if (std::isnan (v))
            return 0;
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), v);
    }

    // A switch stored as text: on for a non-zero number, "true" or "yes".
    bool readStoredBool (const juce::var& value)
    {
        const auto text = value.toString().trim();
        return readStoredInt (value) != 0 || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
    }

} // namespace

PluginState::PluginState (juce::AudioProcessorValueTreeState& p, CurveSet& c, std::atomic<bool>& lock, std::atomic<int>& width)
    : parameters (p), curves (c), mixLocked (lock), editorWidth (width)
{
}

juce::ValueTree PluginState::stateWithCurves() const
{
    const juce::ScopedLock lock (stateLock);
    auto copy = parameters.copyState();

    juce::ValueTree curvesNode (curvesType);
    for (int slot = 0; slot < CurveSet::numSlots; ++slot)
    {
        for (auto kind : { CurveKind::Delay, CurveKind::Pan })
        {
            juce::StringArray items;
            for (int band = 0; band < CurveSet::numBands; ++band)
                items.add (formatCurveValue (curves.get (slot, kind, band)));
            curvesNode.setProperty (curveProperty (slot, kind), items.joinIntoString (" "), nullptr);
        }
    }

    juce::StringArray states;
    for (int band = 0; band < CurveSet::numBands; ++band)
        states.add (juce::String ((int) curves.getBandState (band)));
    curvesNode.setProperty (stateProperty, states.joinIntoString (" "), nullptr);

    copy.appendChild (curvesNode, nullptr);
    return copy;
}

void PluginState::applyState (juce::ValueTree tree)
{
    if (! tree.hasType (paramsType))
        return;

    const juce::ScopedLock lock (stateLock);
    normaliseParameters (tree);
    applyCurves (tree);
    parameters.replaceState (tree);
}

void PluginState::normaliseParameters (juce::ValueTree& tree) const
{
    for (const auto& spec : parameterTable())
    {
        // The parameter tree takes a parameter's value from the last child that
        // carries its id, whatever the child's type; earlier ones would only be
        // written back with stale values, so they go.
        juce::ValueTree entry;
        for (int i = tree.getNumChildren(); --i >= 0;)
        {
            if (tree.getChild (i).getProperty (idProperty).toString() != spec.id)
                continue;
            if (entry.isValid())
                tree.removeChild (i, nullptr);
            else
                entry = tree.getChild (i);
        }

        // A state without a parameter resets it to its default instead of
        // leaving it as it was.
        if (! entry.isValid())
        {
            entry = juce::ValueTree (paramType);
            entry.setProperty (idProperty, juce::String (spec.id), nullptr);
            entry.setProperty (valueProperty, (double) spec.defaultValue, nullptr);
            tree.appendChild (entry, nullptr);
            continue;
        }

        // The value the parameter will play: its default when the value is
        // missing or NaN (which would pass every clamp and silence the output
        // for good), otherwise the value limited to the range and snapped to
        // the parameter's steps. The entry is rewritten only when its text does
        // not already read as that value, so valid states save as they were
        // loaded, and anything else saves as what it plays.
        const auto* parameter = parameters.getParameter (spec.id);
        const bool hasValue = entry.hasProperty (valueProperty);
        const double read = hasValue ? (double) entry.getProperty (valueProperty) : (double) spec.defaultValue;
        const bool inRange = read >= spec.start && read <= spec.end; // false for NaN
        const float value = std::isnan (read) ? spec.defaultValue
                                              : (float) juce::jlimit ((double) spec.start, (double) spec.end, read);
        const float played = parameter->convertFrom0to1 (parameter->convertTo0to1 (value));

        if (! hasValue || ! inRange || (float) read != played)
            entry.setProperty (valueProperty, (double) played, nullptr);
    }
}

void PluginState::applyCurves (juce::ValueTree& tree)
{
    // The first CURVES child is applied. All of them are removed: one left in
    // the live state would be written back ahead of the live curves and be
    // applied instead of them at the next load.
    juce::ValueTree curvesNode;
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        if (tree.getChild (i).hasType (curvesType))
        {
            curvesNode = tree.getChild (i);
            tree.removeChild (i, nullptr);
        }
    }

    if (! curvesNode.isValid())
        return;

    // Only the first 16 items of a list are used, and only they are read.
    for (int slot = 0; slot < CurveSet::numSlots; ++slot)
    {
        for (auto kind : { CurveKind::Delay, CurveKind::Pan })
        {
            const auto items = firstItems (curvesNode.getProperty (curveProperty (slot, kind)).toString(), CurveSet::numBands);
            for (int band = 0; band < items.size(); ++band)
                curves.set (slot, kind, band, parseCurveValue (items[band]));
        }
    }

    const auto states = firstItems (curvesNode.getProperty (stateProperty).toString(), CurveSet::numBands);
    for (int band = 0; band < states.size(); ++band)
    {
        curves.setBandState (band, (BandState) juce::jlimit (0, 2, readStoredInt (states[band])));
    }
}

void PluginState::writeHostBlock (juce::MemoryBlock& destData) const
{
    auto tree = stateWithCurves();
    tree.setProperty (mixLockedProperty, mixLocked.load(), nullptr);
    tree.setProperty (editorWidthProperty, editorWidth.load(), nullptr);

    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void PluginState::readHostBlock (const void* data, int sizeInBytes)
{
    auto xml = parseHostStateBlock (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    const juce::ScopedLock lock (stateLock);
    mixLocked.store (readStoredBool (tree.getProperty (mixLockedProperty, 0)));
    editorWidth.store (readStoredInt (tree.getProperty (editorWidthProperty, 0)));
    tree.removeProperty (mixLockedProperty, nullptr);
    tree.removeProperty (editorWidthProperty, nullptr);

    applyState (tree);
    markStateAsReference();
}

void PluginState::loadPreset (const juce::XmlElement& xml, const juce::String& name)
{
    const juce::ScopedLock lock (stateLock);
    applyState (juce::ValueTree::fromXml (xml));
    setPresetName (name);
    markStateAsReference();
}

juce::String PluginState::getPresetName() const
{
    const juce::ScopedLock lock (stateLock);
    const auto& state = parameters.state;
    return state.hasProperty (presetNameProperty) ? state.getProperty (presetNameProperty).toString() : juce::String ("Init");
}

void PluginState::setPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (stateLock);
    parameters.state.setProperty (presetNameProperty, name, nullptr);
}

bool PluginState::isModified() const
{
    const juce::ScopedLock lock (stateLock);
    return ! stateWithCurves().isEquivalentTo (referenceState);
}

void PluginState::markStateAsReference()
{
    const juce::ScopedLock lock (stateLock);
    referenceState = stateWithCurves();
}

} // namespace vantrel
