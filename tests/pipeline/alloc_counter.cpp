// The counting replacements of the global operator new and delete.  They
// are kept out of line so that the compiler does not pair an inlined free
// with a new it takes for the library's own.
#include "tests/pipeline/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
long allocations = 0;
} // namespace

long test_allocations() {
    return allocations;
}

__attribute__((noinline)) void *operator new(std::size_t n) {
    allocations++;
    if (void *p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void *operator new[](std::size_t n) {
    return ::operator new(n);
}
__attribute__((noinline)) void operator delete(void *p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void *p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete[](void *p, std::size_t) noexcept {
    std::free(p);
}
