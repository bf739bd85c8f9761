#pragma once

// A worker's writes reach the owner's thread through Qt's queue of posted events, whose lock
// ThreadSanitizer cannot see (Qt is not built with it). A worker marks the hand-over with
// AnnounceHandOver(token) just before it posts; the posted call starts with
// AcceptHandOver(token). Both cost nothing in other builds.

#if defined(__SANITIZE_THREAD__)
#define QUINTOR_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUINTOR_THREAD_SANITIZER 1
#endif
#endif

#ifdef QUINTOR_THREAD_SANITIZER
extern "C" void __tsan_release(void *addr);
extern "C" void __tsan_acquire(void *addr);
#endif

namespace quintor {

inline void AnnounceHandOver([[maybe_unused]] const void *token)
{
#ifdef QUINTOR_THREAD_SANITIZER
    __tsan_release(const_cast<void *>(token));
#endif
}

inline void AcceptHandOver([[maybe_unused]] const void *token)
{
#ifdef QUINTOR_THREAD_SANITIZER
    __tsan_acquire(const_cast<void *>(token));
#endif
}

} // namespace quintor
