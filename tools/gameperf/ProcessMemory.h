#pragma once
// The resident memory of this process (Linux): now, and the most it ever held.

namespace gameperf {

/// Resident set size now, in kilobytes (0 when /proc cannot tell).
long residentKilobytes();
/// The peak resident set size of the process so far, in kilobytes.
long peakResidentKilobytes();
/// Heap memory the program holds now (allocated and not freed), in kilobytes: resident memory that
/// grows while this does not is the allocator keeping freed pages, not the program keeping memory.
long heapInUseKilobytes();

} // namespace gameperf
