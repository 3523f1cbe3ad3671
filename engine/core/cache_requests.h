#pragma once
// Requests that the cache line holding an address be brought in before it is used, so that a
// walk over scattered memory overlaps its misses. Asm statements: g++ takes a function whose only
// work is __builtin_prefetch for one without effects and drops every call to it. A processor
// without the request runs it as a no-op; a request never faults, whatever the address.

// The line will be read soon.
inline void ask_to_read(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

// The line will be written soon: it is brought in held for writing.
inline void ask_to_write(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}
