// A hint to the processor that the calling thread is waiting in a loop for
// another thread (it saves power and lets a sibling hardware thread run).
#pragma once

#include <thread>

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#else
    std::this_thread::yield();
#endif
}
