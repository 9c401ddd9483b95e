#pragma once

namespace vantrel
{

/** The saturation curve of the echoes: a tanh biased off centre (for even
    harmonics), less its value at rest so that silence stays silent, plus a
    sine ripple, scaled so that full scale stays near full scale:
    (tanh (4x + 0.3) - tanh (0.3) + 0.15 sin (12x)) * 0.35147. One sample, by
    the library's tanh and sin in float. */
float saturationCurve (float x) noexcept;

/** The same curve over n samples in place, by vectorised approximations
    within 2e-6 of the exact curve for |x| <= 16. Louder samples (beyond
    +24 dBFS, rare) get the curve in double precision, finite for every
    finite x; zero stays exactly zero. */
void applySaturationCurve (float* x, int n) noexcept;

} // namespace vantrel
