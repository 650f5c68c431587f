#pragma once

#include <cstddef>

namespace velmor::test
{

/** Counts heap allocations made on this thread while alive. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    std::size_t count() const;
};

} // namespace velmor::test
