// The LV2 entry point: JUCE's plug-in descriptor, made safe for simple hosts.
//
// JUCE 7's LV2 wrapper refuses to instantiate without the host's urid:map,
// bufsz:boundedBlockLength and an options list with bufsz:maxBlockLength, and
// its run() writes parameter messages into the atom output port without
// checking that the port is connected (it dereferences the null pointer).
// Simple hosts such as lv2apply give no features and connect the atom ports,
// which the Turtle marks lv2:connectionOptional, to NULL. For them this
// descriptor fills in what is missing: a URI map of its own, a maximum block
// length, and in place of an unconnected atom port an empty input sequence or
// an output buffer too small for any message (the wrapper's forge then writes
// nothing, so one buffer serves every instance). Hosts that give all of it
// meet JUCE's descriptor unchanged.
//
// JUCE's own lv2_descriptor is compiled under the name juceLv2Descriptor
// (cmake/Plugin.cmake); this file exports the real one.

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

extern "C" const LV2_Descriptor* juceLv2Descriptor (uint32_t index);

namespace
{
// The atom ports follow the four audio ports (stereo in, stereo out) in the
// order JUCE's wrapper declares them; the Turtle correction checks this.
constexpr uint32_t atomInputPort = 4;
constexpr uint32_t atomOutputPort = 5;

// The block length an instance is prepared for when the host names none.
constexpr int32_t fallbackMaxBlockLength = 4096;

const LV2_Atom_Sequence emptyInput { { sizeof (LV2_Atom_Sequence_Body), 0 }, { 0, 0 } };
// Too small for a sequence header, so the wrapper's forge never writes to it.
LV2_Atom unconnectedOutput { 0, 0 };

/** The URI map for hosts without one. Instantiation thread; JUCE's wrapper
    maps all its URIs while it instantiates. */
LV2_URID mapUri (LV2_URID_Map_Handle, const char* uri)
{
    static std::mutex lock;
    static std::map<std::string, LV2_URID> ids;
    const std::lock_guard<std::mutex> guard (lock);
    return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
}

LV2_URID_Map fallbackMap { nullptr, mapUri };

const LV2_Feature* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return *f;
    return nullptr;
}

bool hasMaxBlockLength (const LV2_Feature* options, const LV2_URID_Map& map)
{
    if (options == nullptr)
        return false;
    const auto key = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);
    for (auto* o = static_cast<const LV2_Options_Option*> (options->data); o->key != 0 || o->value != nullptr; ++o)
        if (o->key == key)
            return true;
    return false;
}

/** Host thread. JUCE's instantiate, with what the host left out filled in. */
LV2_Handle instantiate (const LV2_Descriptor* descriptor, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* hostFeatures)
{
    const auto* juce = juceLv2Descriptor (0);
    std::vector<const LV2_Feature*> features;
    for (auto* const* f = hostFeatures; f != nullptr && *f != nullptr; ++f)
        features.push_back (*f);

    const auto* mapFeature = findFeature (hostFeatures, LV2_URID__map);
    const LV2_Feature ownMap { LV2_URID__map, &fallbackMap };
    if (mapFeature == nullptr)
        features.push_back (&ownMap);
    const auto& map = mapFeature != nullptr ? *static_cast<const LV2_URID_Map*> (mapFeature->data) : fallbackMap;

    const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    if (findFeature (hostFeatures, LV2_BUF_SIZE__boundedBlockLength) == nullptr)
        features.push_back (&bounded);

    // The options list is read while instantiating only.
    const auto* hostOptions = findFeature (hostFeatures, LV2_OPTIONS__options);
    std::vector<LV2_Options_Option> options;
    if (hostOptions != nullptr)
        for (auto* o = static_cast<const LV2_Options_Option*> (hostOptions->data); o->key != 0 || o->value != nullptr; ++o)
            options.push_back (*o);
    if (! hasMaxBlockLength (hostOptions, map))
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_BUF_SIZE__maxBlockLength),
                             sizeof (int32_t), map.map (map.handle, LV2_ATOM__Int), &fallbackMaxBlockLength });
    options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
    const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
    for (auto& f : features)
        if (f == hostOptions)
            f = &optionsFeature;
    if (hostOptions == nullptr)
        features.push_back (&optionsFeature);
    features.push_back (nullptr);

    auto handle = juce->instantiate (descriptor, sampleRate, bundlePath, features.data());
    if (handle != nullptr)
    {
        // A host may never connect the optional ports at all.
        juce->connect_port (handle, atomInputPort, const_cast<LV2_Atom_Sequence*> (&emptyInput));
        juce->connect_port (handle, atomOutputPort, &unconnectedOutput);
    }
    return handle;
}

/** Audio thread. JUCE's connect_port, with the stand-ins for unconnected atom ports. */
void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    if (data == nullptr && port == atomInputPort)
        data = const_cast<LV2_Atom_Sequence*> (&emptyInput);
    else if (data == nullptr && port == atomOutputPort)
        data = &unconnectedOutput;
    juceLv2Descriptor (0)->connect_port (handle, port, data);
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    const auto* juce = juceLv2Descriptor (index);
    if (juce == nullptr)
        return nullptr;

    static const LV2_Descriptor descriptor { juce->URI,      instantiate,      connectPort,        juce->activate,
                                             juce->run,      juce->deactivate, juce->cleanup,      juce->extension_data };
    return &descriptor;
}
