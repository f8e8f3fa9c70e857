/*
 * Defines the C allocation functions over glibc's `__libc_` entry points and adds one to a shared
 * counter for each request before it is served, so failed requests count too. `free` leaves the
 * counter alone, so the number tells how often memory was asked for, not how much is in use.
 */
#include "bench/room/MallocCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);
}

namespace {

std::atomic<long> allocations{0};

void count() { allocations.fetch_add(1, std::memory_order_relaxed); }

} // namespace

namespace bench_support {

long allocationCount() { return allocations.load(std::memory_order_relaxed); }

} // namespace bench_support

extern "C" {

void* malloc(std::size_t size) noexcept {
    count();
    return __libc_malloc(size);
}

void* calloc(std::size_t countOf, std::size_t size) noexcept {
    count();
    return __libc_calloc(countOf, size);
}

void* realloc(void* memory, std::size_t size) noexcept {
    count();
    return __libc_realloc(memory, size);
}

void free(void* memory) noexcept { __libc_free(memory); }

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    count();
    void* memory = __libc_memalign(alignment, size);
    // Failure is reported through the return value, and `*result` then keeps whatever it held
    // before.
    if (!memory) return ENOMEM;
    *result = memory;
    return 0;
}

} // extern "C"
