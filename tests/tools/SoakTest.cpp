// A short soak: two minutes of randomly automated audio with random curve
// edits and block lengths, processed in about two seconds. vantrel-soak runs
// the same for ten minutes.

#include "soak/Soak.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

using namespace vantrel::tools;

TEST (Soak, TwoMinutesOfRandomAutomationStayFiniteBoundedAndMemoryFlat)
{
    // Under the sanitizers a third of it, with the same mix of moves.
    const double scale = vantrel::test::sanitizerRun() ? 1.0 / 3.0 : 1.0;
    SoakSettings settings;
    settings.seconds = 120.0 * scale;
    settings.warmUpSeconds = 10.0 * scale;
    settings.seed = 20240611;

    const auto report = runSoak (settings);

    EXPECT_EQ (report.nonFiniteSamples, 0);
    EXPECT_LT (report.peak, soakPeakBound) << "at " << report.peakAt << " s";
    EXPECT_LT (report.heapGrowth(), soakHeapGrowthLimitBytes);
    for (double seconds : report.secondsPerMode)
        EXPECT_GT (seconds, scale < 1.0 ? 1.0 : 10.0); // every split mode had its share
    EXPECT_GT (report.automationChanges, 500 * scale);
    EXPECT_GT (report.curveEdits, 1500 * scale);
}
