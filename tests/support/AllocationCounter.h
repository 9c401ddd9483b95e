#pragma once

#include <cstddef>

namespace vantrel::test
{

/** Counts heap allocations made by the calling thread while an instance is
    alive (the test binary replaces the global operator new). Other threads,
    such as JUCE's background loaders, are not counted. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    /** Allocations on this thread since construction. */
    std::size_t count() const noexcept;

private:
    std::size_t start;
};

} // namespace vantrel::test
