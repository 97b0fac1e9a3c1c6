// Preloaded into a program by startup.sh: notes when the program's first frame was
// presented. SDL_RenderPresent is wrapped; after the first real present the wall
// clock (nanoseconds since the epoch) is written to the file named by
// FIRST_PRESENT_FILE. Nothing else changes.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static Present present = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  static int presented = 0;
  present(renderer);
  if (presented++) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* file = std::getenv("FIRST_PRESENT_FILE");
  std::FILE* out = file ? std::fopen(file, "w") : nullptr;
  if (!out) return;
  std::fprintf(out, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fclose(out);
}
