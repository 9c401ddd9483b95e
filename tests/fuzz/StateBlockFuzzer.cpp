// Feeds arbitrary bytes to the processor as a host state block, the way a
// project file reaches it, and checks that whatever was accepted saves and
// restores unchanged.

#include "fuzz/FuzzProcessor.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = vantrel::fuzz::processors();
    p.target.setStateInformation (data, (int) std::min<size_t> (size, 1 << 30));
    vantrel::fuzz::checkSaveRestoresWhatPlays();
    return 0;
}
