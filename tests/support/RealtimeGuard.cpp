/*
 * Counts, per thread, the heap allocations and mutex locks that happen while a guard is alive. The
 * guard's constructor zeroes the counters and switches counting on, its destructor switches it
 * off, and the replaced allocator and lock functions add to the counters before they forward to
 * the real ones. Sanitiser builds take another route: allocations arrive through hooks, and under
 * the thread sanitiser locks are not counted.
 */
#include "RealtimeGuard.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <dlfcn.h>
#include <pthread.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define VELOR_SANITIZER_OWNS_MALLOC 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define VELOR_SANITIZER_OWNS_MALLOC 1
    #endif
#endif

#if defined(__SANITIZE_THREAD__)
    // Just the thread sanitiser sets this, so an address-sanitiser build takes allocations from
    // the hooks yet still counts locks through the replacement below.
    #define VELOR_SANITIZER_OWNS_LOCKS 1
#elif defined(__has_feature)
    #if __has_feature(thread_sanitizer)
        #define VELOR_SANITIZER_OWNS_LOCKS 1
    #endif
#endif

#if VELOR_SANITIZER_OWNS_MALLOC
    #include <sanitizer/allocator_interface.h>
#else
// glibc's own entry points, which the replacements below forward to.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}
#endif

namespace
{
// Thread-local, so the counts cover just the thread that made the guard and must be read on that
// thread. A second guard on the same thread would zero the counts of the first.
thread_local bool watching = false;
thread_local int allocationCount = 0;
thread_local int lockCount = 0;

void noteAllocation() noexcept
{
    if (watching)
        ++allocationCount;
}

#if ! VELOR_SANITIZER_OWNS_LOCKS
using MutexLock = int (*) (pthread_mutex_t*);

// Looked up without a function-local static: its guard could itself take a lock.
std::atomic<MutexLock> realLock { nullptr };

MutexLock realMutexLock() noexcept
{
    auto real = realLock.load (std::memory_order_acquire);
    if (real == nullptr)
    {
        // RTLD_NEXT finds the definition after this one in the search order; a default lookup
        // could return the replacement itself and recurse without end. Threads that race here
        // store the same address.
        real = reinterpret_cast<MutexLock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        realLock.store (real, std::memory_order_release);
    }
    return real;
}
#endif

#if VELOR_SANITIZER_OWNS_MALLOC
// The sanitiser's allocator serves every allocation and must not be replaced; its hooks see them
// all instead, operator new and JUCE's HeapBlock included.
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (
                                [] (const volatile void*, size_t)
                                { noteAllocation(); },
                                [] (const volatile void*) {})
                            != 0;
#endif
} // namespace

extern "C"
{
#if ! VELOR_SANITIZER_OWNS_MALLOC
    // Everything that allocates, operator new and JUCE's HeapBlock alike, ends up in these.
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // A resize counts as one allocation even when the block shrinks or stays in place.
    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        // With 8-byte pointers an alignment of 24 passes the first test, but 24 & 23 is 16, so it
        // is refused as no power of two. The error is returned and `*result` stays untouched.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        *result = __libc_memalign (alignment, size);
        // A null result for zero bytes still counts as success.
        return *result != nullptr || size == 0 ? 0 : ENOMEM;
    }
#endif

#if ! VELOR_SANITIZER_OWNS_LOCKS
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (watching)
            ++lockCount;
        return realMutexLock() (mutex);
    }
#endif
}

namespace velor::test
{
RealtimeGuard::RealtimeGuard()
{
#if ! VELOR_SANITIZER_OWNS_LOCKS
    // Resolves the real lock before counting starts, so whatever the lookup itself allocates or
    // locks stays out of the counts.
    realMutexLock();
#endif
    allocationCount = 0;
    lockCount = 0;
    watching = true;
}

RealtimeGuard::~RealtimeGuard()
{
    watching = false;
}

int RealtimeGuard::allocations() const noexcept
{
    return allocationCount;
}

bool RealtimeGuard::countsAllocations() noexcept
{
#if VELOR_SANITIZER_OWNS_MALLOC
    return hooksInstalled;
#else
    return true;
#endif
}

bool RealtimeGuard::countsLocks() noexcept
{
#if VELOR_SANITIZER_OWNS_LOCKS
    return false;
#else
    return true;
#endif
}

int RealtimeGuard::locks() const noexcept
{
    return lockCount;
}
} // namespace velor::test
