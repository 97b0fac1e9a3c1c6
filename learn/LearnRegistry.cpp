// The learning screens' controllers, their handlers and scene-set fields.
#include "learn/LearnRegistry.h"

#include "engine/Registry.h"
#include "learn/LearnManager.h"
#include "learn/ResultManager.h"

namespace {

// Ties the names that scenes use for controllers, handlers and fields to the C++ members of the
// learning and result screens. Each controller has its own helper, and RegisterLearnControllers
// calls both.
void RegisterLearnManager() {
  engine::Registry::Register<LearnManager>("LearnManager")
      .Handler("ShowNextWord", &LearnManager::ShowNextWord)
      .Handler("ShowPrevWord", &LearnManager::ShowPrevWord)
      .Handler("SetTranslation", &LearnManager::SetTranslation)
      .Handler("PlayWord", &LearnManager::PlayWord)
      .Handler("ListenButton", &LearnManager::ListenButton)
      .Handler("BackButton", &LearnManager::BackButton)
      .Handler("LoadScene", &LearnManager::LoadScene)
      .Field("soundManager", &LearnManager::soundManager);
}

// The quoted names are the link to the scenes, so renaming a member leaves scenes working only
// while its text stays the same.
void RegisterResultManager() {
  engine::Registry::Register<ResultManager>("ResultManager")
      .Handler("ContinueButton", &ResultManager::ContinueButton)
      .Handler("BackButton", &ResultManager::BackButton)
      .Handler("PlayWord", &ResultManager::PlayWord)
      .Handler("LoadScene", &ResultManager::LoadScene)
      .Field("wordRowPrefab", &ResultManager::wordRowPrefab)
      .Field("soundManager", &ResultManager::soundManager);
}

}  // namespace

// The single entry point; neither controller is registered from this code until it is called.
void RegisterLearnControllers() {
  RegisterLearnManager();
  RegisterResultManager();
}
