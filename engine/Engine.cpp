// The frame step, scene changes, input, cloning and destruction (see Engine.h).
//
// Index: 1. tree walks, freed memory and escaped failures  2. the engine and its scenes
//        3. the frame: keys, behaviours, routines and triggers
//        4. work from other threads, key focus and the frame's end  5. pointer input
//        6. cloning, destruction and reset
#include "engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <typeinfo>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/PrefStore.h"
#include "engine/SceneLoader.h"
#include "engine/Services.h"
#include "engine/Threads.h"
#include "engine/Transition.h"
#include "engine/Tween.h"

namespace engine {
namespace {
// ---- 1. Tree walks, freed memory and escaped failures -----------------------

template <class Visit>
void WalkTree(GameObject& o, Visit&& visit) {
  // Parents are visited before their children. The visitor must not add or remove children,
  // because the loop below runs over the live child list.
  visit(o);
  for (const auto& child : o.children()) WalkTree(*child, visit);
}

// Gathers the behaviours first and calls them afterwards, because an Awake may clone or destroy
// objects and so change the lists being walked. An object that an Awake destroys stays allocated
// in destroyed_ until EndOfFrame, so the gathered pointers hold.
void CallAwake(GameObject& root) {
  std::vector<Behaviour*> found;
  WalkTree(root, [&](GameObject& o) {
    for (const auto& c : o.components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) found.push_back(b);
  });
  for (Behaviour* b : found) b->Awake();
}

// Gathers the behaviours of the subtree and sets no flag; Destroy sets destroyed_ itself in a
// later walk.
void MarkDestroyed(GameObject& o, std::vector<const Behaviour*>& behaviours) {
  WalkTree(o, [&](GameObject& x) {
    for (const auto& c : x.components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.push_back(b);
  });
}

// What the allocator holds free goes back to the system (the old scene's objects,
// pictures dropped from the caches), so resident memory follows what is in use
// instead of creeping up scene after scene.
void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace

void LogEscapedException(std::string_view what) {
  std::string reason = "an unknown exception";
  try {
    // Rethrows the exception being handled to learn its type, so this function may be called only
    // from inside a catch block. With no exception in flight, a bare throw ends the process.
    throw;
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
  }
  Log(std::string(what) + " failed and was skipped: " + reason);
}

// The name of a behaviour's type for the log, without the compiler's decoration.
static std::string BehaviourName(const Behaviour* b) {
  // With GCC and Clang the name of a plain class starts with its length, as in "5Enemy", which is
  // logged as "Enemy".
  const char* name = typeid(*b).name();
  while (*name >= '0' && *name <= '9') ++name;
  return name;
}

// ---- 2. The engine and its scenes -------------------------------------------

Engine& Engine::Get() {
  static Engine engine;
  return engine;
}

GameObject* Find(std::string_view nameOrPath) {
  Scene* s = Engine::Get().ActiveScene();
  return s ? s->Find(nameOrPath) : nullptr;
}

std::string Engine::ActiveSceneName() const { return scene_ ? scene_->name() : std::string(); }

bool Engine::LoadSceneNow(const std::string& name) {
  std::filesystem::path file = sceneDir_ / (name + ".json");
  std::error_code ec;
  if (!Resources::IsSafePath(name) || !std::filesystem::is_regular_file(file, ec)) {
    Log("scene \"" + name + "\" does not exist (" + file.string() + "); staying on \"" + ActiveSceneName() + "\"");
    return false;
  }
  SceneLoadResult loaded = TakePreloaded(file);
  // A preload that failed comes back without a scene, so the file is read again here and this
  // second attempt supplies the error that is logged.
  if (!loaded.scene) loaded = LoadSceneFile(file);
  if (!loaded.scene) {
    Log(loaded.error);
    return false;
  }
  ActivateScene(std::move(loaded.scene));
  return true;
}

void Engine::PreloadScene(const std::string& name) {
  std::filesystem::path file = sceneDir_ / (name + ".json");
  if (!Resources::IsSafePath(name) || !kThreadsAvailable) return;
  // The path is captured by value because the thread goes on after this function has returned.
  auto build = [file] {
    try {
      return LoadSceneFile(file);
    } catch (...) {
      return SceneLoadResult{};  // loaded again when asked for, which reports the fault
    }
  };
  // The future of std::async waits for its thread when it is released. Replacing a preload that is
  // still building therefore blocks here until that build ends, and DropPreload relies on the same
  // wait.
  preload_ = Preload{file, std::async(std::launch::async, build)};
}

bool Engine::PreloadFinished() const {
  // A wait of zero seconds only polls, so a window loop can ask each frame without being held up.
  return preload_ && preload_->built.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The scene built ahead from `file`, if that is the one preloaded (waiting for it
// to be finished); else nothing, and the caller reads the file.
SceneLoadResult Engine::TakePreloaded(const std::filesystem::path& file) {
  // A preload of another file is left in place and can still serve a later request.
  if (!preload_ || preload_->file != file) return {};
  // get() blocks until the build ends and may be called once per future, hence the reset that
  // follows.
  SceneLoadResult built = preload_->built.get();
  preload_.reset();
  return built;
}

void Engine::ActivateScene(std::unique_ptr<Scene> scene) {
  // Tweens, routines, overlap pairs, the pressed button and the focus can refer to objects of the
  // old scene, so they are dropped before that scene is freed below.
  KillAllTweens();
  routines_.clear();
  overlaps_.clear();
  pressedButton_ = nullptr;
  focus_.Clear();
  textEntry_ = false;
  timeScale_ = 1;
  PrepareSceneForInterface(*scene);
  // The old scene is kept until the new one is in place. Destructors that ask for ActiveScene()
  // while it is freed then find the new scene, not a half-destroyed one.
  std::unique_ptr<Scene> old = std::move(scene_);
  scene_ = std::move(scene);
  old.reset();
  ReturnFreedMemory();
  FadeInScene(*scene_);
  ++sceneLoads_;
  sceneStarted_ = false;
  // Awake comes last because it may use Find or Instantiate, which need scene_ to be set. Start
  // follows in the next Step.
  RunGuarded([this] { return "Awake of scene \"" + scene_->name() + "\""; }, [this] { CallAwake(scene_->root()); });
}

// ---- 3. The frame: keys, behaviours, routines and triggers ------------------

void Engine::PressBack() {
  FinishTransitionsOnPress();
  backQueued_ = true;
}

void Engine::PressKey(Key key) {
  FinishTransitionsOnPress();
  keysQueued_.push_back(key);
  if (key == Key::Escape) PressBack();
}

void Engine::TypeText(std::string_view utf8) {
  FinishTransitionsOnPress();
  textQueued_ += utf8;
}

bool Engine::GetKeyDown(Key key) const {
  return std::find(keysThisFrame_.begin(), keysThisFrame_.end(), key) != keysThisFrame_.end();
}

// The clock moves first, then queued input becomes this frame's input, and then the work runs in a
// fixed order. With dt 0.1 and a time scale of 0.5, time_ and deltaTime_ advance by 0.05 while
// unscaledDeltaTime_ is 0.1.
void Engine::Step(double dt) {
  ++frame_;
  unscaledDeltaTime_ = dt;
  deltaTime_ = dt * timeScale_;
  time_ += deltaTime_;
  // Cleared before any of the frame's work, so a request made during this frame is still set when
  // the window loop looks after it.
  frameRequested_ = false;
  SetTweenClock(time_);
  backThisFrame_ = backQueued_;
  backQueued_ = false;
  // The queue is emptied as it is taken, so a key pressed while the frame runs counts for the next
  // one.
  keysThisFrame_ = std::exchange(keysQueued_, {});
  textThisFrame_ = std::exchange(textQueued_, {});
  // Runs before the behaviour list is taken, so objects that posted work creates can get their
  // Start in this same frame.
  RunMainThreadWork();
  RunKeyFocus();
  if (scene_) {
    // One list for both passes: behaviours made during Start wait for the next frame.
    const std::vector<Behaviour*> behaviours = scene_->Behaviours();
    RunStarts(behaviours);
    // The list holds plain pointers. Destroyed objects outlive both passes, but a scene activated
    // at once would free its predecessor under them, so behaviours change scenes with LoadScene,
    // which waits for EndOfFrame.
    RunUpdates(behaviours);
  }
  RunRoutines();
  RunGuarded("a tween update", [this] { UpdateTweens(time_); });
  RunTriggers();
  if (scene_) focus_.Follow(*scene_);
  EndOfFrame();
}

void Engine::RunStarts(const std::vector<Behaviour*>& behaviours) {
  sceneStarted_ = true;
  for (Behaviour* b : behaviours) {
    // A disabled or inactive behaviour is passed over without being marked, so its Start comes in
    // the first frame that finds it enabled and active.
    if (b->started || !b->enabled || b->gameObject()->IsDestroyed() || !b->gameObject()->activeInHierarchy()) continue;
    // Set before the call, so a Start that throws is not repeated each frame; the behaviour still
    // gets its updates.
    b->started = true;
    RunGuarded([b] { return "Start of " + BehaviourName(b); }, [b] { b->Start(); });
  }
}

void Engine::RunUpdates(const std::vector<Behaviour*>& behaviours) {
  for (Behaviour* b : behaviours) {
    // Checked again for each behaviour, because a Start or an earlier Update in this frame may
    // have disabled or destroyed it.
    if (!b->started || !b->enabled || b->gameObject()->IsDestroyed() || !b->gameObject()->activeInHierarchy()) continue;
    RunGuarded([b] { return "Update of " + BehaviourName(b); }, [b] { b->Update(); });
  }
}

void Engine::AddRoutine(Behaviour* owner, Routine routine) {
  if (routine.Done()) return;
  // Each entry has its own allocation, so `raw` stays valid when the routine starts others during
  // its first run and routines_ grows.
  auto entry = std::make_unique<RoutineEntry>(RoutineEntry{owner, std::move(routine)});
  RoutineEntry* raw = entry.get();
  routines_.push_back(std::move(entry));
  // Runs at once up to its first wait.
  RunGuarded("a routine", [raw] { raw->routine.Resume(); });
}

void Engine::StopRoutines(const Behaviour* owner) {
  // Only marks the entries. The call may come from a routine that is being resumed, and erasing
  // would destroy it while it runs and disturb the loop in RunRoutines, which removes marked
  // entries at its end.
  for (auto& r : routines_)
    if (r->owner == owner) r->cancelled = true;
}

int Engine::RunningRoutineCount() const {
  return static_cast<int>(std::count_if(routines_.begin(), routines_.end(),
                                        [](const auto& r) { return !r->cancelled && !r->routine.Done(); }));
}

std::optional<double> Engine::NextRoutineWake() const {
  if (timeScale_ <= 0) return std::nullopt;  // no routine wakes while the clock is held
  std::optional<double> next;
  for (const auto& r : routines_) {
    if (r->cancelled || r->routine.Done()) continue;
    Routine& routine = const_cast<Routine&>(r->routine);
    // Converts clock time to real seconds: with wakeAt 12, time_ 10 and a time scale of 0.5, the
    // wait is 4 seconds. A wake time already past gives 0, as does waiting for a frame.
    double wait = routine.Promise().waitFrame ? 0 : std::max(0.0, routine.Promise().wakeAt - time_) / timeScale_;
    next = next ? std::min(*next, wait) : wait;
  }
  return next;
}

void Engine::RunRoutines() {
  // Allows for rounding in the summed clock: ten steps of 0.1 add up to slightly less than 1, and
  // without the margin a wait of one second would take an eleventh frame.
  constexpr double kEpsilon = 1e-6;
  // Routines started while resuming others wait for the next frame.
  std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineEntry* r = routines_[i].get();
    if (r->cancelled || r->routine.Done()) continue;
    auto& p = r->routine.Promise();
    if (!p.waitFrame && p.wakeAt > time_ + kEpsilon) continue;
    // Cleared before resuming, since the routine may set it again for its next wait.
    p.waitFrame = false;
    RunGuarded("a routine", [r] { r->routine.Resume(); });
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const auto& r) { return r->cancelled || r->routine.Done(); }),
                  routines_.end());
}

void Engine::RunTriggers() {
  if (!scene_) return;
  std::vector<GameObject*> colliders;
  WalkTree(scene_->root(), [&](GameObject& o) {
    auto* c = o.GetComponent<BoxCollider>();
    if (c && c->enabled && o.activeInHierarchy()) colliders.push_back(&o);
  });
  std::vector<std::pair<const GameObject*, const GameObject*>> now;
  std::vector<std::pair<GameObject*, GameObject*>> entered;
  for (GameObject* trigger : colliders) {
    if (!trigger->GetComponent<BoxCollider>()->isTrigger) continue;
    Rect zone = trigger->WorldRect();
    for (GameObject* other : colliders) {
      if (other == trigger || !zone.Overlaps(other->WorldRect())) continue;
      now.emplace_back(trigger, other);
      // Only a pair that did not overlap last frame counts as entered. Objects that stay in
      // contact are not told again until they have parted and met anew.
      if (std::find(overlaps_.begin(), overlaps_.end(), now.back()) == overlaps_.end()) entered.emplace_back(trigger, other);
    }
  }
  // Stored before the callbacks run, so that a Destroy made by one of them also removes its pairs
  // from the new list and no pointer to a freed object is left for the next frame.
  overlaps_ = std::move(now);
  for (auto [enteredTrigger, enteredOther] : entered) {
    GameObject* trigger = enteredTrigger;
    GameObject* other = enteredOther;
    // An earlier callback may have destroyed either object; both can still be read because their
    // memory is kept until EndOfFrame.
    if (trigger->IsDestroyed() || other->IsDestroyed()) continue;
    for (const auto& c : trigger->components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()))
        RunGuarded([b] { return "a trigger of " + BehaviourName(b); }, [b, other] { b->OnTriggerEnter2D(other); });
    for (const auto& c : other->components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()))
        RunGuarded([b] { return "a trigger of " + BehaviourName(b); }, [b, trigger] { b->OnTriggerEnter2D(trigger); });
  }
}

// ---- 4. Work from other threads, key focus and the frame's end --------------

void Engine::PostToMainThread(std::function<void()> work) {
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    posted_.push_back(std::move(work));
    // Copied under the lock but called after it is released, so a waker that calls back into
    // HasPendingWork or PostToMainThread does not deadlock on the mutex.
    wake = waker_;
  }
  if (wake) wake();
}

void Engine::SetMainThreadWaker(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(postedMutex_);
  waker_ = std::move(wake);
}

bool Engine::HasPendingWork() {
  std::lock_guard<std::mutex> lock(postedMutex_);
  return !posted_.empty() || pendingScene_.has_value();
}

// The keys of this frame move the focus or press buttons before behaviours read them.
// A mirrored screen reads right to left.
void Engine::RunKeyFocus() {
  if (!scene_ || (keysThisFrame_.empty() && textThisFrame_.empty())) return;
  bool mirrored = scene_->mirrored();
  // During text entry the space bar is kept from the focus only; GetKeyDown(Key::Space) still
  // reports it.
  for (Key key : keysThisFrame_)
    if (!(textEntry_ && key == Key::Space)) focus_.HandleKey(*scene_, key, mirrored);
  focus_.HandleText(*scene_, textThisFrame_);
}

void Engine::RunMainThreadWork() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(postedMutex_);
    // Taking the whole list lets the work run without the lock. Work that posts more work fills
    // the emptied list, which waits for the next frame.
    work.swap(posted_);
  }
  for (auto& w : work) RunGuarded("work handed to the main thread", w);
}

void Engine::EndOfFrame() {
  // The passes of the frame are over, so the objects detached by Destroy can now be freed.
  destroyed_.clear();
  Prefs().Commit();
  if (pendingScene_) {
    std::string name = *pendingScene_;
    // Cleared before loading, because an Awake of the new scene may call LoadScene itself;
    // clearing afterwards would lose that request.
    pendingScene_.reset();
    LoadSceneNow(name);
  }
}

// ---- 5. Pointer input -------------------------------------------------------

GameObject* Engine::HitTestButton(Vec2 p) const {
  if (!scene_) return nullptr;
  GameObject* top = nullptr;
  // Depth first in draw order: the last object under the point is the topmost.
  std::function<void(GameObject&, const Rect*)> visit = [&](GameObject& o, const Rect* clip) {
    // An inactive object hides its whole subtree from the pointer.
    if (!o.activeSelf()) return;
    Rect r = o.WorldRect();
    bool inside = r.Contains(p) && (!clip || clip->Contains(p));
    auto* img = o.GetComponent<Image>();
    bool blocks = o.GetComponent<Button>() || (img && img->enabled && img->raycastTarget);
    if (inside && blocks) top = &o;
    // Nested scroll areas narrow each other: an outer one spanning 0 to 100 and an inner one
    // spanning 50 to 150 leave 50 to 100 for the inner one's children. The area's own rectangle is
    // tested against the outer clip alone.
    Rect childClip = clip ? r.Intersect(*clip) : r;
    bool clips = o.GetComponent<ScrollRect>() != nullptr;
    for (const auto& child : o.children()) visit(*child, clips ? &childClip : clip);
  };
  for (const auto& child : scene_->root().children()) visit(*child, nullptr);
  // Climbs from the topmost blocking object to the nearest button, so a picture inside a button
  // presses that button. A picture with no button above it, or a button that is not interactable,
  // yields nullptr and shields what lies beneath.
  for (GameObject* o = top; o; o = o->parent()) {
    if (auto* b = o->GetComponent<Button>()) return b->interactable ? o : nullptr;
  }
  return nullptr;
}

void Engine::PointerDown(Vec2 p) {
  FinishTransitionsOnPress();
  focus_.Hide();
  pressedButton_ = HitTestButton(p);
  if (pressedButton_) pressedButton_->GetComponent<Button>()->pressed = true;
}

void Engine::PointerUp(Vec2 p) {
  GameObject* pressed = pressedButton_;
  pressedButton_ = nullptr;
  if (!pressed || pressed->IsDestroyed()) return;
  auto* button = pressed->GetComponent<Button>();
  button->pressed = false;
  // The release is tested afresh: sliding off the button before letting go, or the button turning
  // non-interactable meanwhile, cancels the click.
  if (HitTestButton(p) == pressed && button->interactable)
    RunGuarded([pressed] { return "a click on \"" + pressed->Path() + "\""; }, [button] { button->Click(); });
}

void Engine::PointerMove(Vec2 p) {
  focus_.Hide();
  if (!scene_) return;
  GameObject* hovered = HitTestButton(p);
  WalkTree(scene_->root(), [&](GameObject& o) {
    // Assigned for each button in the tree, which also clears the one the pointer has just left.
    if (auto* b = o.GetComponent<Button>()) b->hovered = (&o == hovered);
  });
}

// ---- 6. Cloning, destruction and reset --------------------------------------

GameObject* Engine::Instantiate(const GameObject& original, GameObject* parent, bool worldPositionStays) {
  if (!parent) parent = scene_ ? &scene_->root() : nullptr;
  if (!parent) return nullptr;
  Vec2 worldPivot = original.WorldPivot();
  GameObject* clone = parent->AddChild(original.CloneTree());
  if (worldPositionStays) {
    // The pivot's shift is in world units while anchoredPosition is scaled by the parent, so a
    // shift of 30 under a scale of 2 becomes 15. A scale of zero is treated as 1 to avoid dividing
    // by zero.
    Vec2 shift = worldPivot - clone->WorldPivot();
    Vec3 s = parent->WorldScale();
    clone->rect.anchoredPosition.x += shift.x / (s.x == 0 ? 1 : s.x);
    clone->rect.anchoredPosition.y += shift.y / (s.y == 0 ? 1 : s.y);
  }
  FitLabels(*clone);  // its labels now have the boxes of where they stand
  // Awake runs before the caller receives the clone, so whatever the caller sets on it afterwards
  // is not yet visible there.
  CallAwake(*clone);
  return clone;
}

void Engine::Destroy(GameObject* object) {
  // A second call for the same object does nothing, and neither does one for a scene's root, which
  // has no parent to be detached from.
  if (!object || object->IsDestroyed() || !object->parent()) return;
  KillTweensOf(object);
  std::vector<const Behaviour*> behaviours;
  MarkDestroyed(*object, behaviours);
  for (const Behaviour* b : behaviours) StopRoutines(b);
  // The flag goes on the whole subtree, because RunStarts, RunUpdates and RunTriggers may still
  // hold pointers to any object in it and test the flag before use.
  WalkTree(*object, [](GameObject& o) { o.destroyed_ = true; });
  if (pressedButton_) {
    // The pressed button may lie deep inside the destroyed subtree, so its ancestors are searched
    // too.
    for (GameObject* o = pressedButton_; o; o = o->parent())
      if (o == object) pressedButton_ = nullptr;
  }
  std::erase_if(overlaps_, [&](const auto& pair) { return pair.first->IsDestroyed() || pair.second->IsDestroyed(); });
  // Ownership moves to destroyed_, which keeps the memory valid for code still running in this
  // frame.
  destroyed_.push_back(object->parent()->DetachChild(object));
}

void Engine::Reset() {
  DropPreload();
  KillAllTweens();
  routines_.clear();
  overlaps_.clear();
  destroyed_.clear();
  scene_.reset();
  pendingScene_.reset();
  requestedScenes_.clear();
  pressedButton_ = nullptr;
  focus_.Clear();
  time_ = deltaTime_ = unscaledDeltaTime_ = 0;
  timeScale_ = 1;
  away_ = false;
  frame_ = 0;
  sceneLoads_ = 0;
  sceneStarted_ = false;
  backQueued_ = backThisFrame_ = quitRequested_ = false;
  keysQueued_.clear();
  keysThisFrame_.clear();
  textQueued_.clear();
  textThisFrame_.clear();
  textEntry_ = false;
  SetTweenClock(0);
  // Other threads may be posting during a reset, so the list is cleared under its lock. The waker
  // and the scene folder are kept.
  std::lock_guard<std::mutex> lock(postedMutex_);
  posted_.clear();
}

}  // namespace engine
