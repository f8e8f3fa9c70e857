#include "tools/gameperf/ProcessMemory.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace gameperf {

long residentKilobytes() {
    // A plain read into a fixed buffer: sampled between frames, it must not disturb what they allocate.
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    long sizePages = 0;
    long residentPages = 0;
    const int read = std::fscanf(file, "%ld %ld", &sizePages, &residentPages);
    std::fclose(file);
    if (read != 2) return 0;
    return residentPages * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long heapInUseKilobytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

} // namespace gameperf
