// Whether this build may start threads. The page built without them may not: the
// work that the desktop hands to other threads runs on the main thread there.
#pragma once

namespace engine {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsAvailable = false;
#else
inline constexpr bool kThreadsAvailable = true;
#endif
}  // namespace engine
