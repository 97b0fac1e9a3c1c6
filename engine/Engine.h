// The running engine: one clock, the active scene and scene changes at the end
// of the frame, the frame step (Start, Update, routines, tweens, triggers,
// destruction, the store's commit), pointer and back-key input, and work handed
// to the main thread by other threads.
#pragma once
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/KeyFocus.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/SceneLoader.h"

namespace engine {

// The named keys of the keyboard a screen may react to; letters and other characters
// arrive as typed text instead.
enum class Key { Space, Escape, Return, Backspace, Left, Right, Up, Down, Tab, BackTab };

class Engine {
 public:
  static Engine& Get();

  // Folder holding the scene files (<name>.json).
  void SetSceneDirectory(const std::filesystem::path& dir) { sceneDir_ = dir; }
  const std::filesystem::path& SceneDirectory() const { return sceneDir_; }

  // Loads a scene at once (start-up, tests). Logs and returns false when the file
  // is missing or wrong; the current scene stays.
  bool LoadSceneNow(const std::string& name);
  // Reads and builds scene `name` on another thread for the next LoadSceneNow or
  // LoadScene of it, so that a screen known to come next is ready when it is asked
  // for. Component types and mounted folders must not change while it builds.
  void PreloadScene(const std::string& name);
  // True once the scene asked for by PreloadScene is built (or failed to build).
  bool PreloadFinished() const;
  // Waits for a scene being built ahead and drops it (before the process ends).
  void DropPreload() { preload_.reset(); }
  // Makes `scene` the active scene at once and calls its behaviours' Awake.
  void ActivateScene(std::unique_ptr<Scene> scene);
  // Asks for a scene change at the end of the current frame.
  void LoadScene(const std::string& name) {
    pendingScene_ = name;
    requestedScenes_.push_back(name);
  }
  // Every scene asked for with LoadScene since the last Reset, known or not, in order.
  const std::vector<std::string>& RequestedScenes() const { return requestedScenes_; }
  Scene* ActiveScene() const { return scene_.get(); }
  // Name of the active scene ("" when none).
  std::string ActiveSceneName() const;
  // Counts scenes loaded so far (a new scene object each time, even for the same name).
  int SceneLoadCount() const { return sceneLoads_; }
  // True once the active scene has had its first frame (its behaviours' Start).
  bool SceneStarted() const { return sceneStarted_; }

  // Runs one frame that advances the clock by `dt` seconds (times the time scale).
  void Step(double dt);
  double Time() const { return time_; }
  double DeltaTime() const { return deltaTime_; }
  // The real seconds of this frame, whatever the time scale.
  double UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  // How fast the clock of tweens and routines runs: 0 holds a screen still (a game
  // paused while the window is away), 1 is real time. A scene change resets it to 1.
  void SetTimeScale(double scale) { timeScale_ = scale; }
  double TimeScale() const { return timeScale_; }
  // True while the window is hidden or has lost the focus (set by the platform).
  void SetAway(bool away) { away_ = away; }
  bool Away() const { return away_; }
  // Asks the window loop for another frame soon even when nothing moves (a
  // countdown counted in real time while the clock is held); for this frame.
  void RequestFrame() { frameRequested_ = true; }
  bool FrameRequested() const { return frameRequested_; }
  long long FrameCount() const { return frame_; }

  // Input, in canvas units with y up. A click is a press and a release on the
  // same interactable button; the topmost visible one under the pointer is hit.
  void PointerDown(Vec2 canvasPoint);
  void PointerUp(Vec2 canvasPoint);
  void PointerMove(Vec2 canvasPoint);
  // The back key: GetBackKeyDown() is true during the next frame. A press of it,
  // of the pointer or of a key finishes the transitions any press skips.
  void PressBack();
  bool GetBackKeyDown() const { return backThisFrame_; }
  // The keyboard, fed by the window and the script driver alike. A named key is
  // down during the next frame (Escape is also the back key); typed text (UTF-8, as
  // the keyboard layout or input method produced it, a space for the space bar)
  // is read during the next frame with InputString().
  void PressKey(Key key);
  bool GetKeyDown(Key key) const;
  void TypeText(std::string_view utf8);
  const std::string& InputString() const { return textThisFrame_; }
  // A screen that takes typed text (spelling) keeps the space bar for a space: it
  // then neither shows the focus ring nor presses the focused button. Reset by a scene change.
  void SetTextEntry(bool on) { textEntry_ = on; }
  // The button the keyboard focus ring is drawn around, and its rectangle, when it
  // shows (see KeyFocus).
  GameObject* FocusedButton() const { return scene_ ? focus_.Focused(*scene_) : nullptr; }
  std::optional<Rect> FocusRing() const { return scene_ ? focus_.Ring(*scene_) : std::nullopt; }
  // The interactable, visible button topmost at `canvasPoint`, if any.
  GameObject* HitTestButton(Vec2 canvasPoint) const;

  // Clones `original` under `parent` (or the scene root). With worldPositionStays the
  // clone keeps the original's place on screen; without, it keeps its anchored
  // position relative to the new parent.
  GameObject* Instantiate(const GameObject& original, GameObject* parent, bool worldPositionStays = false);
  // Detaches the object at once (no lookup finds it), kills its tweens and stops its
  // behaviours' routines; it is freed at the end of the frame.
  void Destroy(GameObject* object);

  // Runs `work` on the main thread at the start of the next frame (thread-safe).
  void PostToMainThread(std::function<void()> work);
  // Called on the posting thread after each PostToMainThread, so that a main loop
  // asleep until the next event wakes for the work (null: none).
  void SetMainThreadWaker(std::function<void()> wake);
  // True while work handed to the main thread or a scene change is waiting for a frame.
  bool HasPendingWork();

  // Routines (used by Behaviour).
  void AddRoutine(Behaviour* owner, Routine routine);
  void StopRoutines(const Behaviour* owner);
  int RunningRoutineCount() const;
  // Seconds until the earliest routine wakes (for an idle window loop); nullopt when none wait.
  std::optional<double> NextRoutineWake() const;

  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // Drops the scene and all engine state (tests).
  void Reset();

 private:
  struct RoutineEntry {
    Behaviour* owner;
    Routine routine;
    bool cancelled = false;
  };
  void RunStarts(const std::vector<Behaviour*>& behaviours);
  void RunUpdates(const std::vector<Behaviour*>& behaviours);
  void RunRoutines();
  void RunTriggers();
  void RunMainThreadWork();
  void RunKeyFocus();
  void EndOfFrame();
  SceneLoadResult TakePreloaded(const std::filesystem::path& file);

  std::filesystem::path sceneDir_ = "scenes";
  struct Preload {
    std::filesystem::path file;
    std::future<SceneLoadResult> built;
  };
  std::optional<Preload> preload_;
  std::unique_ptr<Scene> scene_;
  std::optional<std::string> pendingScene_;
  std::vector<std::string> requestedScenes_;
  int sceneLoads_ = 0;
  bool sceneStarted_ = false;
  double time_ = 0;
  double timeScale_ = 1;
  double unscaledDeltaTime_ = 0;
  bool away_ = false;
  bool frameRequested_ = false;
  double deltaTime_ = 0;
  long long frame_ = 0;
  bool backQueued_ = false;
  bool backThisFrame_ = false;
  std::vector<Key> keysQueued_;
  std::vector<Key> keysThisFrame_;
  std::string textQueued_;
  std::string textThisFrame_;
  bool textEntry_ = false;
  bool quitRequested_ = false;
  GameObject* pressedButton_ = nullptr;
  KeyFocus focus_;
  std::vector<std::unique_ptr<GameObject>> destroyed_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<std::pair<const GameObject*, const GameObject*>> overlaps_;
  std::mutex postedMutex_;
  std::vector<std::function<void()>> posted_;
  std::function<void()> waker_;
};

// Runs `work`. An exception it throws goes no further: it is logged in one line
// naming what failed, and the frame goes on with the next piece of work. `what`
// is a text or a function that makes it (called only when something failed).
void LogEscapedException(std::string_view what);
template <class What, class Work>
bool RunGuarded(What&& what, Work&& work) {
  try {
    work();
    return true;
  } catch (...) {
    if constexpr (std::is_invocable_v<What>)
      LogEscapedException(what());
    else
      LogEscapedException(what);
    return false;
  }
}

// Shorthands for controllers.
inline void LoadScene(const std::string& name) { Engine::Get().LoadScene(name); }
inline double Time() { return Engine::Get().Time(); }
inline GameObject* Instantiate(const GameObject& original, GameObject* parent, bool worldPositionStays = false) {
  return Engine::Get().Instantiate(original, parent, worldPositionStays);
}
inline void Destroy(GameObject* object) { Engine::Get().Destroy(object); }
// The object named `nameOrPath` in the active scene (nullptr when none).
GameObject* Find(std::string_view nameOrPath);

}  // namespace engine
