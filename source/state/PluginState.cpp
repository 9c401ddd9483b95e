#include "state/PluginState.h"

#include "state/CurveText.h"
#include "state/HostStateBlock.h"
#include "state/ParameterTable.h"
#include "state/SafeXml.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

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
    // Set in a host's copy of the state when it differed from the named preset.
    const juce::Identifier modifiedProperty ("modified");
    const juce::Identifier stateProperty ("state");
    // A/B compare in a host block: which state plays ("B"; A when absent),
    // the kept state as a state document, and whether it was modified.
    const juce::Identifier compareSlotProperty ("compareSlot");
    const juce::Identifier compareKeptProperty ("compareKept");
    const juce::Identifier compareKeptModifiedProperty ("compareKeptModified");
    // In an undo snapshot: the kept state, its reference and which plays.
    const juce::Identifier compareType ("COMPARE");
    const juce::Identifier keptType ("KEPT");
    const juce::Identifier keptReferenceType ("KEPT_REFERENCE");
    const juce::Identifier fromUserProperty ("fromUser");

    // Delay is stored under curve index 0, Pan under 2, Level under 3 and Decay under 4.
    juce::Identifier curveProperty (int slot, CurveKind kind)
    {
        return "b" + juce::String (slot) + "c" + juce::String (CurveSet::infoOf (kind).storedIndex);
    }

    // A whole number stored as text: its leading decimal number truncated
    // toward zero (0 when it has none) and limited to the int range. Read as a
    // double, so that no text, however long, can overflow on the way.
    int readStoredInt (const juce::var& value)
    {
        const double v = readStoredNumber (value.toString());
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

    // A parameter value is kept as written when its text is at most this long;
    // the framework writes values in at most 24 characters.
    constexpr int maxStoredValueLength = 32;

    bool isTextOrNumber (const juce::var& value)
    {
        return value.isString() || value.isDouble() || value.isInt() || value.isInt64() || value.isBool();
    }

    // The name as the state keeps it: whole Unicode characters (a string made
    // from bytes that are not UTF-8 may hold others), at most maxPresetNameLength
    // of them. A name that is already so is returned unchanged.
    juce::String cleanPresetName (const juce::String& name)
    {
        if (name.length() <= maxPresetNameLength && isValidUtf8 (name.toRawUTF8(), name.getNumBytesAsUTF8()))
            return name;

        std::string bytes;
        int count = 0;
        for (auto p = name.getCharPointer(); ! p.isEmpty() && count < maxPresetNameLength;)
        {
            const auto c = (juce::uint32) p.getAndAdvance();
            if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
                continue;
            char utf8[4];
            juce::CharPointer_UTF8 writer (utf8);
            writer.write ((juce::juce_wchar) c);
            bytes.append (utf8, juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) c));
            ++count;
        }
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }

} // namespace

juce::ValueTree stateTreeFromXml (const juce::XmlElement& xml)
{
    const auto copyAttributes = [] (const juce::XmlElement& from, juce::ValueTree& to)
    {
        for (int i = 0; i < from.getNumAttributes(); ++i)
        {
            const auto& name = from.getAttributeName (i);
            if (name.isNotEmpty() && ! isBinaryAttributeName (name))
                to.setProperty (name, from.getAttributeValue (i), nullptr);
        }
    };

    if (xml.getTagName().isEmpty())
        return {};

    juce::ValueTree tree (xml.getTagName());
    copyAttributes (xml, tree);
    for (const auto* element : xml.getChildIterator())
    {
        if (element->getTagName().isEmpty())
            continue;
        juce::ValueTree child (element->getTagName());
        copyAttributes (*element, child);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

PluginState::PluginState (juce::AudioProcessorValueTreeState& p, CurveSet& c, std::atomic<bool>& lock, std::atomic<int>& width)
    : parameters (p), curves (c), mixLocked (lock), editorWidth (width)
{
}

namespace
{
    // A curve set as the CURVES node of a state.
    juce::ValueTree curvesTree (const CurveSet& curves)
    {
        juce::ValueTree curvesNode (curvesType);
        for (int slot = 0; slot < CurveSet::numSlots; ++slot)
        {
            for (auto kind : CurveSet::allKinds)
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
        return curvesNode;
    }
} // namespace

juce::ValueTree PluginState::stateWithCurves() const
{
    const juce::ScopedLock lock (stateLock);
    auto copy = parameters.copyState();
    copy.appendChild (curvesTree (curves), nullptr);
    return copy;
}

void PluginState::applyState (juce::ValueTree tree)
{
    if (! tree.hasType (paramsType))
        return;

    const juce::ScopedLock lock (stateLock);
    const auto curvesNode = tree.getChildWithName (curvesType);
    normaliseStateTree (tree, parameters);
    if (curvesNode.isValid())
        applyCurveLists (curvesNode, curves);
    parameters.replaceState (tree);
}

void normaliseStateTree (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& parameters)
{
    // The root keeps the preset name and nothing else: what the plug-in does not
    // know it cannot keep within bounds, and a save must always load again.
    const bool hasName = tree.hasProperty (presetNameProperty);
    const auto name = cleanPresetName (tree.getProperty (presetNameProperty).toString());
    tree.removeAllProperties (nullptr);
    if (hasName)
        tree.setProperty (presetNameProperty, name, nullptr);

    // A parameter's entry is its last PARAM child, the one the parameter tree
    // would follow. Every other child goes: earlier entries (they would only be
    // written back with stale values), other elements, even one that carries a
    // parameter's id (the parameter tree would take it for that parameter), and
    // the CURVES children (applied by now, and never part of the live state).
    const auto& table = parameterTable();
    std::array<int, numParameters> entryIndex;
    entryIndex.fill (-1);
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const auto child = tree.getChild (i);
        if (! child.hasType (paramType))
            continue;
        const auto id = child.getProperty (idProperty).toString();
        for (size_t p = 0; p < table.size(); ++p)
            if (id == table[p].id)
                entryIndex[p] = i;
    }

    std::vector<bool> keep ((size_t) tree.getNumChildren(), false);
    for (const int i : entryIndex)
        if (i >= 0)
            keep[(size_t) i] = true;
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (! keep[(size_t) i])
            tree.removeChild (i, nullptr);

    for (size_t p = 0; p < table.size(); ++p)
    {
        const auto& spec = table[p];
        auto entry = tree.getChildWithProperty (idProperty, juce::String (spec.id));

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

        entry.removeAllChildren (nullptr);
        for (int i = entry.getNumProperties(); --i >= 0;)
        {
            const auto property = entry.getPropertyName (i);
            if (property != idProperty && property != valueProperty)
                entry.removeProperty (property, nullptr);
        }

        // The value the parameter will play: its default when the value is
        // missing or NaN (which would pass every clamp and silence the output
        // for good), otherwise the value limited to the range and snapped to
        // the parameter's steps. The entry is rewritten only when its text does
        // not already read as that value, is needlessly long or has an exponent
        // the framework could not read, so valid states save as they were
        // loaded, and anything else saves as what it plays.
        const auto* parameter = parameters.getParameter (spec.id);
        const auto& stored = entry.getProperty (valueProperty);
        const bool hasValue = entry.hasProperty (valueProperty) && isTextOrNumber (stored);
        bool limited = false;
        const double read = ! hasValue        ? (double) spec.defaultValue
                            : stored.isString() ? readStoredNumber (stored.toString(), &limited)
                                                : (double) stored;
        const bool inRange = read >= spec.start && read <= spec.end; // false for NaN
        const float value = std::isnan (read) ? spec.defaultValue
                                              : (float) juce::jlimit ((double) spec.start, (double) spec.end, read);
        const float played = parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
        const bool unfit = hasValue && (limited || stored.toString().length() > maxStoredValueLength);

        if (! hasValue || ! inRange || unfit || (float) read != played)
            entry.setProperty (valueProperty, (double) played, nullptr);
    }
}

void applyCurveLists (const juce::ValueTree& curvesNode, CurveSet& curves)
{
    // Only the first 16 items of a list are used, and only they are read.
    for (int slot = 0; slot < CurveSet::numSlots; ++slot)
    {
        for (auto kind : CurveSet::allKinds)
        {
            const auto property = curveProperty (slot, kind);
            // A kind the state was saved without takes its flat value when
            // the kind says so: the state then plays as it did when saved.
            if (! curvesNode.hasProperty (property) && CurveSet::infoOf (kind).flatWhenMissing)
            {
                for (int band = 0; band < CurveSet::numBands; ++band)
                    curves.set (slot, kind, band, CurveSet::infoOf (kind).flatValue);
                continue;
            }
            const auto items = firstItems (curvesNode.getProperty (property).toString(), CurveSet::numBands);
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
    const juce::ScopedLock lock (stateLock);
    auto tree = stateWithCurves();
    tree.setProperty (mixLockedProperty, mixLocked.load(), nullptr);
    tree.setProperty (editorWidthProperty, editorWidth.load(), nullptr);
    if (isModified())
        tree.setProperty (modifiedProperty, 1, nullptr);
    if (activeSlot == CompareSlot::b)
        tree.setProperty (compareSlotProperty, "B", nullptr);
    if (keptState.isValid())
    {
        if (auto kept = keptState.createXml())
            tree.setProperty (compareKeptProperty, kept->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), nullptr);
        if (! keptState.isEquivalentTo (keptReference))
            tree.setProperty (compareKeptModifiedProperty, 1, nullptr);
    }

    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void PluginState::readHostBlock (const void* data, int sizeInBytes)
{
    auto xml = parseHostStateBlock (data, sizeInBytes);
    if (xml == nullptr)
        return;

    auto tree = stateTreeFromXml (*xml);
    if (! tree.isValid())
        return;

    const juce::ScopedLock lock (stateLock);
    mixLocked.store (readStoredBool (tree.getProperty (mixLockedProperty, 0)));
    editorWidth.store (readStoredInt (tree.getProperty (editorWidthProperty, 0)));
    tree.removeProperty (mixLockedProperty, nullptr);
    tree.removeProperty (editorWidthProperty, nullptr);
    const bool wasModified = readStoredBool (tree.getProperty (modifiedProperty, 0));
    tree.removeProperty (modifiedProperty, nullptr);

    // The kept state of A/B compare, read as any state document is and
    // brought into the form a state saves in; a block without one (or with
    // one that is no state) keeps B equal to A.
    const bool bPlays = tree.getProperty (compareSlotProperty).toString() == "B";
    juce::ValueTree kept;
    if (auto keptXml = parseUntrustedXml (tree.getProperty (compareKeptProperty).toString()))
        kept = stateTreeFromXml (*keptXml);
    if (kept.hasType (paramsType))
    {
        CurveSet keptCurves;
        if (const auto curvesNode = kept.getChildWithName (curvesType); curvesNode.isValid())
            applyCurveLists (curvesNode, keptCurves);
        normaliseStateTree (kept, parameters);
        kept.appendChild (curvesTree (keptCurves), nullptr);
    }
    const bool keptWasModified = readStoredBool (tree.getProperty (compareKeptModifiedProperty, 0));

    applyState (tree);
    markStateAsReference();
    // The preset's own state is not in the block: a state that differed from
    // it keeps its mark until a preset is loaded or saved.
    if (wasModified)
        referenceState = juce::ValueTree ("UNKNOWN_PRESET_STATE");

    activeSlot = kept.hasType (paramsType) && bPlays ? CompareSlot::b : CompareSlot::a;
    keptState = kept.hasType (paramsType) ? kept : juce::ValueTree();
    keptReference = keptWasModified ? juce::ValueTree ("UNKNOWN_PRESET_STATE") : keptState.createCopy();
    keptFromUser = false;
}

PluginState::CompareSlot PluginState::activeCompareSlot() const
{
    const juce::ScopedLock lock (stateLock);
    return activeSlot;
}

void PluginState::makeKeptState()
{
    if (keptState.isValid())
        return;
    keptState = stateWithCurves();
    keptReference = referenceState.createCopy();
    keptFromUser = referenceFromUser;
}

void PluginState::switchCompareSlot (CompareSlot to)
{
    const juce::ScopedLock lock (stateLock);
    if (to == activeSlot)
        return;
    makeKeptState();
    auto playing = stateWithCurves();
    auto playingReference = referenceState;
    const bool playingFromUser = referenceFromUser;

    applyState (keptState.createCopy());
    referenceState = keptReference;
    referenceFromUser = keptFromUser;

    keptState = playing;
    keptReference = playingReference;
    keptFromUser = playingFromUser;
    activeSlot = to;
}

void PluginState::copyCompareSlot (CompareSlot from)
{
    const juce::ScopedLock lock (stateLock);
    if (from == activeSlot)
    {
        keptState = stateWithCurves();
        keptReference = referenceState.createCopy();
        keptFromUser = referenceFromUser;
        return;
    }
    makeKeptState();
    applyState (keptState.createCopy());
    referenceState = keptReference.createCopy();
    referenceFromUser = keptFromUser;
}

juce::ValueTree PluginState::undoSnapshot() const
{
    const juce::ScopedLock lock (stateLock);
    auto snapshot = stateWithCurves();
    juce::ValueTree compare (compareType);
    compare.setProperty (compareSlotProperty, activeSlot == CompareSlot::b ? "B" : "A", nullptr);
    if (keptState.isValid())
    {
        juce::ValueTree kept (keptType), reference (keptReferenceType);
        kept.appendChild (keptState.createCopy(), nullptr);
        reference.appendChild (keptReference.createCopy(), nullptr);
        compare.appendChild (kept, nullptr);
        compare.appendChild (reference, nullptr);
        compare.setProperty (fromUserProperty, keptFromUser, nullptr);
    }
    snapshot.appendChild (compare, nullptr);
    return snapshot;
}

void PluginState::restoreUndoSnapshot (const juce::ValueTree& snapshot)
{
    const juce::ScopedLock lock (stateLock);
    auto copy = snapshot.createCopy();
    const auto compare = copy.getChildWithName (compareType);
    copy.removeChild (compare, nullptr);
    applyState (copy);
    if (! compare.isValid())
        return;
    activeSlot = compare.getProperty (compareSlotProperty).toString() == "B" ? CompareSlot::b : CompareSlot::a;
    keptState = compare.getChildWithName (keptType).getChild (0);
    keptReference = compare.getChildWithName (keptReferenceType).getChild (0);
    keptFromUser = (bool) compare.getProperty (fromUserProperty, false);
}

void PluginState::loadPreset (const juce::XmlElement& xml, const juce::String& name, PresetSource source)
{
    const juce::ScopedLock lock (stateLock);
    applyState (stateTreeFromXml (xml));
    setPresetName (name);
    ++loads;
    if (source == PresetSource::user)
        markStateAsUserPreset();
    else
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
    parameters.state.setProperty (presetNameProperty, cleanPresetName (name), nullptr);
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
    referenceFromUser = false;
}

void PluginState::markStateAsUserPreset()
{
    const juce::ScopedLock lock (stateLock);
    referenceState = stateWithCurves();
    referenceFromUser = true;
}

void PluginState::forgetReference()
{
    const juce::ScopedLock lock (stateLock);
    referenceState = juce::ValueTree ("UNKNOWN_PRESET_STATE");
    referenceFromUser = false;
}

bool PluginState::referenceIsUserPreset() const
{
    const juce::ScopedLock lock (stateLock);
    return referenceFromUser;
}

namespace
{
    const char* curveKindName (CurveKind kind)
    {
        switch (kind)
        {
            case CurveKind::Delay: return "Delay";
            case CurveKind::Pan: return "Pan";
            case CurveKind::Level: return "Level";
            case CurveKind::Decay: return "Decay";
        }
        return "";
    }

    // "band 12", "bands 3-7", "5 bands" (1-based, as the view numbers them).
    juce::String bandsText (const std::vector<int>& bands)
    {
        if (bands.size() == 1)
            return "band " + juce::String (bands.front() + 1);
        if (bands.back() - bands.front() + 1 == (int) bands.size())
            return "bands " + juce::String (bands.front() + 1) + "-" + juce::String (bands.back() + 1);
        return juce::String ((int) bands.size()) + " bands";
    }
} // namespace

juce::String describeStateChange (const juce::ValueTree& from, const juce::ValueTree& to, bool presetLoaded)
{
    // A/B compare: a switch, or a copy of one state over the other.
    const auto fromCompare = from.getChildWithName (compareType), toCompare = to.getChildWithName (compareType);
    const auto slotBefore = fromCompare.getProperty (compareSlotProperty, "A").toString();
    const auto slotAfter = toCompare.getProperty (compareSlotProperty, "A").toString();
    if (slotBefore != slotAfter)
        return "switch to " + slotAfter;
    const auto keptOf = [] (const juce::ValueTree& compare) { return compare.getChildWithName (keptType).getChild (0); };
    const auto other = slotAfter == "A" ? juce::String ("B") : juce::String ("A");
    if (! keptOf (fromCompare).isEquivalentTo (keptOf (toCompare)))
    {
        auto playing = to.createCopy();
        playing.removeChild (playing.getChildWithName (compareType), nullptr);
        if (playing.isEquivalentTo (keptOf (toCompare)))
            return "copy " + slotAfter + " to " + other;
    }
    else if (keptOf (toCompare).isValid())
    {
        auto playing = to.createCopy(), before = from.createCopy();
        playing.removeChild (playing.getChildWithName (compareType), nullptr);
        before.removeChild (before.getChildWithName (compareType), nullptr);
        if (! playing.isEquivalentTo (before) && playing.isEquivalentTo (keptOf (toCompare)))
            return "copy " + other + " to " + slotAfter;
    }

    const auto fromCurves = from.getChildWithName (curvesType), toCurves = to.getChildWithName (curvesType);

    juce::StringArray changedParameters;
    for (const auto& spec : parameterTable())
    {
        const auto before = from.getChildWithProperty (idProperty, juce::String (spec.id));
        const auto after = to.getChildWithProperty (idProperty, juce::String (spec.id));
        if (before.getProperty (valueProperty).toString() != after.getProperty (valueProperty).toString())
            changedParameters.add (spec.name);
    }

    struct CurveChange
    {
        int slot;
        CurveKind kind;
        std::vector<int> bands;
    };
    std::vector<CurveChange> curveChanges;
    for (int slot = 0; slot < CurveSet::numSlots; ++slot)
        for (auto kind : CurveSet::allKinds)
        {
            const auto property = curveProperty (slot, kind);
            const auto before = juce::StringArray::fromTokens (fromCurves.getProperty (property).toString(), " ", {});
            const auto after = juce::StringArray::fromTokens (toCurves.getProperty (property).toString(), " ", {});
            CurveChange change { slot, kind, {} };
            for (int band = 0; band < CurveSet::numBands; ++band)
                if (before[band] != after[band])
                    change.bands.push_back (band);
            if (! change.bands.empty())
                curveChanges.push_back (change);
        }

    const auto statesBefore = juce::StringArray::fromTokens (fromCurves.getProperty (stateProperty).toString(), " ", {});
    const auto statesAfter = juce::StringArray::fromTokens (toCurves.getProperty (stateProperty).toString(), " ", {});
    std::vector<int> changedStates;
    for (int band = 0; band < CurveSet::numBands; ++band)
        if (statesBefore[band] != statesAfter[band])
            changedStates.push_back (band);

    const auto nameBefore = from.getProperty (presetNameProperty).toString();
    const auto nameAfter = to.getProperty (presetNameProperty).toString();
    const bool soundChanged = ! changedParameters.isEmpty() || ! curveChanges.empty() || ! changedStates.empty();
    if (presetLoaded || (nameBefore != nameAfter && soundChanged))
        return "load " + nameAfter;
    if (nameBefore != nameAfter)
        return "name " + nameAfter;

    juce::StringArray parts;
    if (changedParameters.size() > 3)
        parts.add (juce::String (changedParameters.size()) + " settings");
    else if (! changedParameters.isEmpty())
        parts.add (changedParameters.joinIntoString (", "));

    if (curveChanges.size() == 1)
    {
        const auto& c = curveChanges.front();
        parts.add (juce::String (curveKindName (c.kind)) + ", " + bandsText (c.bands)
                   + (c.slot != 0 ? ", slot " + juce::String (c.slot + 1) : juce::String()));
    }
    else if (! curveChanges.empty())
    {
        bool oneSlot = true, oneKind = true;
        for (const auto& c : curveChanges)
        {
            oneSlot = oneSlot && c.slot == curveChanges.front().slot;
            oneKind = oneKind && c.kind == curveChanges.front().kind;
        }
        if (oneKind)
            parts.add (juce::String (curveKindName (curveChanges.front().kind)) + " in " + juce::String ((int) curveChanges.size()) + " slots");
        else if (oneSlot)
            parts.add ("curves of slot " + juce::String (curveChanges.front().slot + 1));
        else
            parts.add ("curves");
    }

    if (changedStates.size() == 1)
        parts.add ("Band " + juce::String (changedStates.front() + 1) + " state");
    else if (! changedStates.empty())
        parts.add ("band states");

    return parts.joinIntoString ("; ");
}

} // namespace vantrel
