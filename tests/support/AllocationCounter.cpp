/*
 * Replaces the global operator new and delete in the test binary so that allocations made on a
 * thread while a ScopedAllocationCounter lives there are counted. The replaced operators and the
 * counter class share two thread_local values: a running total and a nesting depth. Every form of
 * new goes through allocate or allocateAligned, and every delete releases with std::free, which
 * suits both malloc and aligned_alloc.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    // The total only grows; each counter subtracts the total it saw at construction. counting is a
    // depth, so nested counters keep counting until the outermost one ends.
    thread_local std::size_t allocations = 0;
    thread_local int counting = 0;

    void* allocate (std::size_t size)
    {
        if (counting > 0)
            ++allocations;
        // A zero-size request asks for one byte so that new still returns a distinct non-null
        // pointer.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (counting > 0)
            ++allocations;
        const auto a = (std::size_t) alignment;
        // aligned_alloc needs a size that is a multiple of the alignment: 10 bytes at alignment 16
        // become (10 + 15) / 16 * 16 = 16.
        if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
            return p;
        throw std::bad_alloc();
    }
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms turn bad_alloc into a null return.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace vantrel::test
{

ScopedAllocationCounter::ScopedAllocationCounter() : start (allocations) { ++counting; }
ScopedAllocationCounter::~ScopedAllocationCounter() { --counting; }
std::size_t ScopedAllocationCounter::count() const noexcept { return allocations - start; }

} // namespace vantrel::test
