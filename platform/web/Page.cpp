// The game in a browser page (see Page.h).
#include "platform/web/Page.h"

#include <emscripten.h>
#include <malloc.h>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/PrefStore.h"
#include "engine/Scene.h"
#include "engine/Transition.h"
#include "platform/web/PageAudio.h"
#include "platform/web/PageFiles.h"
#include "platform/web/PageNet.h"
#include "platform/web/PageStorage.h"

namespace page {
namespace {

PageAudio* audio = nullptr;  // the installed sound device

EM_JS(void, page_first_scene_shown, (), { Module.motmotReady(); });
EM_JS(int, page_storage_kept, (), { return Module.motmotStorageKept ? 1 : 0; });
// The browser's "reduce motion" choice (the system's, as the browser passes it on).
EM_JS(int, page_reduced_motion, (), {
  return typeof matchMedia == "function" && matchMedia("(prefers-reduced-motion: reduce)").matches ? 1 : 0;
});

// The page's part of each turn, before the frame: clips and pictures that arrived,
// and a sync for what the last frame committed. True when the frame must be drawn.
bool BeforeTurn() {
  SyncWhenWritten();
  if (audio) audio->PlayArrived();
  return TakeArrivals() > 0;
}

}  // namespace

void InstallPlatform() {
  InstallPageNet();
  InstallArrivingFiles();
}

bool Start(platform_sdl::WindowOptions options, const std::function<bool()>& prepare) {
  auto shown = options.presented;
  options.presented = [shown, announced = false, first = options.firstSceneAfter](const engine::Scene* scene) mutable {
    if (shown) shown(scene);
    if (announced || !scene || engine::Engine::Get().ActiveSceneName() == first) return;
    announced = true;
    page_first_scene_shown();
  };
  auto prepared = [&prepare] {
    if (!prepare()) return false;
    if (!page_storage_kept()) NoteStorageUnavailable();
    engine::SetReducedMotion(page_reduced_motion() != 0);
    auto device = std::make_unique<PageAudio>();
    audio = device.get();
    engine::SetAudioDevice(std::move(device));
    return true;
  };
  return platform_sdl::StartWindowInPage(options, prepared, BeforeTurn);
}

void AnswerWhenDurable(int id, std::string answer) {
  engine::Prefs().Commit();
  WhenDurable([id, answer = std::move(answer)] {
    EM_ASM({ Module.motmotAnswer($0, UTF8ToString($1)); }, id, answer.c_str());
  });
}

}  // namespace page

// The game has ended (the player left it): once what it stored is durable, the page
// shows its closing screen, in the player's language.
extern "C" EMSCRIPTEN_KEEPALIVE void motmot_closing() {
  page::WhenDurable([] {
    EM_ASM({ Module.motmotShowClosing(UTF8ToString($0), UTF8ToString($1)); }, engine::Tr("Motmot is closed.").c_str(),
           engine::Tr("Play again").c_str());
  });
}

// The bytes of the heap in use (benchmarks follow it over a walk through the words).
extern "C" EMSCRIPTEN_KEEPALIVE double motmot_heap_in_use() { return static_cast<double>(mallinfo().uordblks); }
