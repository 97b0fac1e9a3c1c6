// The floor of the page's start-up: a bare SDL program for the browser that opens
// a window of the page's size, draws one frame with SDL's renderer from the
// browser's loop and says so, as the game says that its first scene is shown.
#include <SDL.h>
#include <emscripten.h>

namespace {
SDL_Renderer* renderer = nullptr;
bool announced = false;

void Frame() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  SDL_SetRenderDrawColor(renderer, 0x24, 0x3b, 0x53, 0xff);
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  if (!announced) {
    announced = true;
    EM_ASM({ window.bareReady = performance.now(); });
  }
}
}  // namespace

int main(int argc, char** argv) {
  int width = argc > 2 ? SDL_atoi(argv[1]) : 1280, height = argc > 2 ? SDL_atoi(argv[2]) : 720;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("bare", 0, 0, width, height, SDL_WINDOW_RESIZABLE);
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) return 1;
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
