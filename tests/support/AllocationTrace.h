#pragma once
// Records where the calling thread allocates: the call stacks of its next
// allocations, for finding what a frame that should not allocate does.
// Lives beside the allocation counter (AllocationCounter.h), whose hook
// records; nothing is recorded where that hook does not count.
//
//     allocation_trace::start(100); // the calling thread's next 100 allocations
//     ... frames ...
//     allocation_trace::stop();
//     allocation_trace::print(stderr); // each call stack once, the most frequent first, with files and lines
//
// Recording takes no lock and allocates nothing; printing runs addr2line.

#include <cstddef>
#include <cstdio>

namespace allocation_trace {

/// Records the call stacks of the calling thread's next `allocations` allocations (at most 4096).
void start(int allocations);
/// Records `allocations` more without forgetting those recorded (at most 4096 in all).
void resume(int allocations);
void stop();
/// Stacks recorded since the last start().
int recorded();
/// Writes the recorded stacks to `out`, grouped, the most frequent first.
void print(std::FILE* out);

/// Called by the allocation hook of the calling thread's allocations.
void record(std::size_t bytes);

} // namespace allocation_trace
