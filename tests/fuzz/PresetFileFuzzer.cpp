// Writes arbitrary bytes to a preset file and loads it through the preset
// library, the way a shared preset reaches the plug-in, then checks that
// whatever was accepted saves and restores unchanged.

#include "fuzz/FuzzProcessor.h"
#include "state/PresetLibrary.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = vantrel::fuzz::processors();
    static const juce::TemporaryFile folder;
    static vantrel::PresetLibrary library (p.target.state(), folder.getFile());

    const auto file = folder.getFile().getChildFile ("fuzz.vtpreset");
    folder.getFile().createDirectory();
    file.replaceWithData (data, size);
    library.loadFile (file);
    vantrel::fuzz::checkSaveRestoresWhatPlays();
    return 0;
}
