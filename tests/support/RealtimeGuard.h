#pragma once

namespace velor::test
{
/** Counts heap allocations and mutex locks made by the calling thread while it is alive. Only
    test binaries that compile RealtimeGuard.cpp in (it replaces the allocator entry points and
    pthread_mutex_lock for the whole process) can use it. */
class RealtimeGuard
{
public:
    RealtimeGuard();
    ~RealtimeGuard();

    int allocations() const noexcept;
    int locks() const noexcept;

    /** Under AddressSanitizer or ThreadSanitizer the sanitiser's allocator hooks count the
        allocations; ThreadSanitizer's own pthread_mutex_lock cannot be replaced, so its builds
        count no locks. */
    static bool countsAllocations() noexcept;
    static bool countsLocks() noexcept;

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;
};
} // namespace velor::test
