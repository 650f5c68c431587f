#pragma once

#include <algorithm>

namespace velmor
{

/** Runs n samples through two stages in chunks of at most chunk samples, software-pipelined: a
    chunk is prepared (prepareSample (slot, k, at, count) for each of its count samples, k counting
    from the chunk's start and at from the block's, then prepareChunk (slot, count) once), and then
    finished sample by sample (finishSample (slot, k, at)). While one chunk is finished the next is
    prepared in the same loop, so a recursion in the finishing stage, which waits on itself from
    sample to sample, finds independent work beside it. The chunks take the two slots in turn.

    The preparing stage may not read what the finishing stage writes for the chunk before. */
template <typename Slot, typename PrepareSample, typename PrepareChunk, typename FinishSample>
inline void runChunkPipeline (Slot (&slots)[2], int n, int chunk, PrepareSample&& prepareSample,
                              PrepareChunk&& prepareChunk, FinishSample&& finishSample) noexcept
{
    if (n <= 0)
        return;

    const int first = std::min (chunk, n);
    for (int k = 0; k < first; ++k)
        prepareSample (slots[0], k, k, first);
    prepareChunk (slots[0], first);

    for (int start = 0, current = 0; start < n; start += chunk, current ^= 1)
    {
        const int count = std::min (chunk, n - start);
        const int nextStart = start + chunk;
        const int nextCount = std::clamp (n - nextStart, 0, chunk);
        const Slot& now = slots[current];
        Slot& next = slots[current ^ 1];

        // Only the last chunk can be short, so the next one always fits in this one's loop.
        for (int k = 0; k < count; ++k)
        {
            finishSample (now, k, start + k);
            if (k < nextCount)
                prepareSample (next, k, nextStart + k, nextCount);
        }

        if (nextCount > 0)
            prepareChunk (next, nextCount);
    }
}

} // namespace velmor
