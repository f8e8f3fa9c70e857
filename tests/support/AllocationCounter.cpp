#include "tests/support/AllocationCounter.h"

#include <cerrno>
#include <cstddef>

#include "tests/support/AllocationTrace.h"

// AddressSanitizer brings its own allocator, which must stay in charge: there the
// count stays 0 and isCounting() says so.
#if defined(__SANITIZE_ADDRESS__)
#define POMELINE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POMELINE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef POMELINE_COUNT_ALLOCATIONS
#define POMELINE_COUNT_ALLOCATIONS 1
#endif

#if POMELINE_COUNT_ALLOCATIONS

// glibc's allocator under its own names, which the replacements below forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void __libc_free(void* memory);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

#endif

namespace {

// Plain thread-local data of the program itself needs no allocation to exist.
thread_local long allocations = 0;
thread_local std::size_t largestAllocation = 0;

[[maybe_unused]] void counted(std::size_t bytes) {
    ++allocations;
    if (bytes > largestAllocation) largestAllocation = bytes;
    allocation_trace::record(bytes);
}

} // namespace

namespace allocation_counter {

long count() { return allocations; }

std::size_t largest() { return largestAllocation; }

void resetLargest() { largestAllocation = 0; }

bool isCounting() { return POMELINE_COUNT_ALLOCATIONS != 0; }

} // namespace allocation_counter

#if POMELINE_COUNT_ALLOCATIONS

extern "C" {

void* malloc(std::size_t size) noexcept {
    counted(size);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    counted(count * size);
    return __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size) noexcept {
    counted(size);
    return __libc_realloc(memory, size);
}

void free(void* memory) noexcept { __libc_free(memory); }

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    counted(size);
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    counted(size);
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    counted(size);
    void* memory = __libc_memalign(alignment, size);
    if (!memory && size != 0) return ENOMEM;
    *result = memory;
    return 0;
}

} // extern "C"

#endif
