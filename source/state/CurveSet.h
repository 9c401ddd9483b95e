#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace vantrel
{

/** Which of a slot's curves. */
enum class CurveKind
{
    Delay = 0,
    Pan = 1,
    Level = 2, ///< each band's echo level: 0 is silent, then -48 dB up to 0 dB at 1
    Decay = 3  ///< each band's share of the feedback
};

/** What sets one curve kind apart, for the code that treats every kind alike. */
struct CurveKindInfo
{
    int storedIndex;    ///< the curve index in saved states ("b" slot "c" index)
    bool tiltedBySlot;  ///< starts and resets as the slot's tilted ramp (Delay)
    float flatValue;    ///< otherwise the value every band starts and resets to
    float diceLow, diceHigh; ///< the range the dice draws the kind's values in
    /** A state whose curves lack this kind (one saved before the kind
        existed) loads it at flatValue, so it plays as it was saved. */
    bool flatWhenMissing;
};

/** What a band does, shared by all slots. */
enum class BandState
{
    Normal = 0, ///< echoed through its delay line
    Bypass = 1, ///< passed to the wet output undelayed
    Locked = 2  ///< echoed like Normal; bulk edits leave it alone
};

/** The curves the user draws: 8 slots x (Delay, Pan, Level, Decay) x 16 bands
    of values in [0, 1], plus one state per band. Every value is its own
    atomic, so the editor and the audio thread share it without a lock; a block
    may see part of a multi-value edit. */
class CurveSet
{
public:
    static constexpr int numSlots = 8;
    static constexpr int numKinds = 4;
    static constexpr int numBands = 16;

    /** The morphed curves of one block, one array per kind. */
    using Morphed = std::array<std::array<float, numBands>, numKinds>;

    /** How a kind is stored, reset and thrown by the dice. */
    static const CurveKindInfo& infoOf (CurveKind kind) noexcept;

    /** Every kind, in order. */
    static constexpr std::array<CurveKind, numKinds> allKinds { CurveKind::Delay, CurveKind::Pan, CurveKind::Level,
                                                                CurveKind::Decay };

    /** Starts with the initial contents (see setInitialContents). */
    CurveSet();

    /** Delay ramps that tilt from rising (slot 0) to falling (slot 7), centred
        pans, Level and Decay at 1 (0 dB, the whole feedback) and all bands
        Normal. */
    void setInitialContents() noexcept;

    /** A kind's initial value in a slot and band. */
    static float initialValue (int slot, CurveKind kind, int band) noexcept;

    /** One value; any thread. */
    float get (int slot, CurveKind kind, int band) const noexcept
    {
        return values[index (slot, kind, band)].load();
    }

    /** Stores one value, which the caller has already clamped to [0, 1]; any thread. */
    void set (int slot, CurveKind kind, int band, float value) noexcept
    {
        values[index (slot, kind, band)].store (value);
    }

    /** A band's state; any thread. */
    BandState getBandState (int band) const noexcept { return (BandState) bandState[(std::size_t) band].load(); }

    /** Sets a band's state; any thread. */
    void setBandState (int band, BandState state) noexcept { bandState[(std::size_t) band].store ((int) state); }

    /** The curves blended between neighbouring slots at a morph position in
        percent (0 plays slot 0, 100 plays slot 7). Audio thread, allocation-free. */
    void evaluateMorph (float morphPercent,
                        std::array<float, numBands>& delayOut,
                        std::array<float, numBands>& panOut) const noexcept;

    /** The same for every kind, indexed by (int) CurveKind. Audio thread,
        allocation-free. */
    void evaluateMorph (float morphPercent, Morphed& out) const noexcept;

private:
    static constexpr std::size_t index (int slot, CurveKind kind, int band) noexcept
    {
        return (std::size_t) ((slot * numKinds + (int) kind) * numBands + band);
    }

    std::array<std::atomic<float>, numSlots * numKinds * numBands> values {};
    std::array<std::atomic<int>, numBands> bandState {};
};

} // namespace vantrel
