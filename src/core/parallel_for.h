#pragma once
// Work split inside one picture (strips of a measure, rows of a resample, parts of an encode)
// runs through parallelFor: the caller's thread and up to threads - 1 helpers take chunks of
// [0, count) from a shared counter until none is left, so an uneven chunk costs no helper its
// turn. The helpers are joined before it returns; nothing polls or sleeps.
#include <atomic>
#include <functional>

namespace vistrel {

// Runs body(first, last) over [0, count) in chunks of `grain` items (the last one shorter), on
// at most `threads` threads (0: the processors this process may use, see processors.h) and
// never more threads than chunks. When a body throws, no further chunk starts and the first
// failure is rethrown once every thread has ended; a Cancelled thrown after another failure
// does not hide it. With a cancel flag, no chunk starts once it is set and Cancelled follows.
void parallelFor(int count, int threads, const std::function<void(int first, int last)>& body, int grain = 1,
                 const std::atomic<bool>* cancel = nullptr);

// The same, with the index (0 .. threads - 1) of the thread that runs each chunk, so that a body
// can keep scratch state per thread; index 0 is the caller's thread.
void parallelForThreads(int count, int threads, const std::function<void(int first, int last, int thread)>& body,
                        int grain = 1, const std::atomic<bool>* cancel = nullptr);

// The number of threads parallelFor would use for `chunks` chunks with `threads` asked for.
int parallelThreads(int chunks, int threads);

} // namespace vistrel
