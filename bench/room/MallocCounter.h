#pragma once
// Counts every heap allocation of the process: malloc, calloc, realloc and
// the aligned variants are replaced for the whole program (C libraries such
// as SDL, SQLite and FreeType included, and operator new, which calls
// malloc), and forward to glibc's own allocator.

namespace bench_support {

/// Allocations made since the program started.
long allocationCount();

} // namespace bench_support
