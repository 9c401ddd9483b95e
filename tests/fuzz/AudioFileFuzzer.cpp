// Decodes arbitrary bytes as a WAV or AIFF file, the way the renderer reads its
// input. Whatever the header declares, decoding must end with audio no longer
// than the bytes there are, or with one line saying why not.

#include "common/AudioFiles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vantrel::tools::AudioFileData result;
    juce::String error;
    const bool ok = vantrel::tools::decodeAudioFile (data, size, result, error);

    const auto frames = (size_t) result.audio.getNumSamples();
    const auto channels = result.audio.getNumChannels();
    const bool sane = ok ? (channels == 1 || channels == 2) && error.isEmpty() && frames * (size_t) channels <= size
                             && result.sampleRate > 0.0 && std::isfinite (result.sampleRate)
                             && ! result.warning.containsAnyOf ("\r\n")
                         : error.isNotEmpty() && ! error.containsAnyOf ("\r\n") && frames == 0;
    if (! sane)
    {
        std::fprintf (stderr, "decoding broke its promise: ok=%d error='%s' %d channels, %zu frames of %zu bytes\n", (int) ok,
                      error.toRawUTF8(), channels, frames, size);
        std::abort();
    }
    return 0;
}
