#include "state/PluginState.h"

#include "state/CurveText.h"
#include "state/HostStateBlock.h"
#include "state/ParameterTable.h"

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

    // An item as a decimal number; text that does not start with a number reads
    // as 0, and so does "nan", which no clamp could bring into range.
    float readCurveItem (const juce::String& item)
    {
        const double v = item.getDoubleValue();
        return std::isnan (v) ? 0.0f : (float) v;
    }

    bool hasParamChild (const juce::ValueTree& tree, const juce::String& id)
    {
        for (const auto& child : tree)
            if (child.getProperty (idProperty).toString() == id)
                return true;
        return false;
    }
} // namespace

PluginState::PluginState (juce::AudioProcessorValueTreeState& p, CurveSet& c, std::atomic<bool>& lock, std::atomic<int>& width)
    : parameters (p), curves (c), mixLocked (lock), editorWidth (width)
{
}

juce::ValueTree PluginState::stateWithCurves() const
{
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

    // A value that reads as NaN would pass every clamp and silence the output
    // for good; it takes the parameter's default instead.
    for (auto child : tree)
        if (const auto* spec = findParameter (child.getProperty (idProperty).toString()))
            if (child.hasProperty (valueProperty) && std::isnan ((double) child.getProperty (valueProperty)))
                child.setProperty (valueProperty, (double) spec->defaultValue, nullptr);

    // A state without a parameter resets it to its default instead of leaving
    // it as it was.
    for (const auto& spec : parameterTable())
    {
        if (hasParamChild (tree, spec.id))
            continue;

        juce::ValueTree child (paramType);
        child.setProperty (idProperty, juce::String (spec.id), nullptr);
        child.setProperty (valueProperty, (double) spec.defaultValue, nullptr);
        tree.appendChild (child, nullptr);
    }

    auto curvesNode = tree.getChildWithName (curvesType);
    if (curvesNode.isValid())
    {
        for (int slot = 0; slot < CurveSet::numSlots; ++slot)
        {
            for (auto kind : { CurveKind::Delay, CurveKind::Pan })
            {
                const auto items = splitAtSpaces (curvesNode.getProperty (curveProperty (slot, kind)).toString());
                for (int band = 0; band < std::min (items.size(), CurveSet::numBands); ++band)
                    curves.set (slot, kind, band, juce::jlimit (0.0f, 1.0f, readCurveItem (items[band])));
            }
        }

        const auto states = splitAtSpaces (curvesNode.getProperty (stateProperty).toString());
        for (int band = 0; band < std::min (states.size(), CurveSet::numBands); ++band)
        {
            const auto value = juce::jlimit<juce::int64> (0, 2, states[band].getLargeIntValue());
            curves.setBandState (band, (BandState) value);
        }

        tree.removeChild (curvesNode, nullptr);
    }

    parameters.replaceState (tree);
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

    mixLocked.store (static_cast<bool> (tree.getProperty (mixLockedProperty, false)));
    editorWidth.store (static_cast<int> (tree.getProperty (editorWidthProperty, 0)));
    tree.removeProperty (mixLockedProperty, nullptr);
    tree.removeProperty (editorWidthProperty, nullptr);

    applyState (tree);
    markStateAsReference();
}

void PluginState::loadPreset (const juce::XmlElement& xml, const juce::String& name)
{
    applyState (juce::ValueTree::fromXml (xml));
    setPresetName (name);
    markStateAsReference();
}

juce::String PluginState::getPresetName() const
{
    const auto& state = parameters.state;
    return state.hasProperty (presetNameProperty) ? state.getProperty (presetNameProperty).toString() : juce::String ("Init");
}

void PluginState::setPresetName (const juce::String& name)
{
    parameters.state.setProperty (presetNameProperty, name, nullptr);
}

bool PluginState::isModified() const
{
    const auto current = stateWithCurves();
    const juce::ScopedLock lock (referenceLock);
    return ! current.isEquivalentTo (referenceState);
}

void PluginState::markStateAsReference()
{
    auto current = stateWithCurves();
    const juce::ScopedLock lock (referenceLock);
    referenceState = std::move (current);
}

} // namespace vantrel
