#pragma once
// Counts heap allocations of the calling thread, C libraries' included.
//
// Linking this library into a program replaces malloc, calloc, realloc and
// the aligned allocators for the whole process (the program's definitions
// come first for every shared library too, SDL's and the C++ runtime's
// operator new among them) and forwards them to the C library's own. Only
// the count of the thread that allocates is bumped, so a frame's count is not
// disturbed by worker threads.
//
//     const long before = allocation_counter::count();
//     renderer.drawFrame(scene);
//     const long allocated = allocation_counter::count() - before;

#include <cstddef>

namespace allocation_counter {

/// Allocations (malloc, calloc, realloc, aligned) made by the calling thread so far.
long count();
/// The largest single allocation (bytes) the calling thread asked for since the last resetLargest().
std::size_t largest();
void resetLargest();
/// False in builds whose sanitizer keeps its own allocator (nothing is counted there).
bool isCounting();

} // namespace allocation_counter
