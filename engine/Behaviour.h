// Behaviours: components with code, driven by the engine (Awake when the scene is
// loaded, Start on the first frame, Update every frame) and owners of routines.
// Controllers and SoundManager are behaviours; the registry knows each type by name.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine {

class Behaviour : public Component {
 public:
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  // Another collider started to overlap this object's trigger collider (or this
  // object's collider entered another's trigger).
  virtual void OnTriggerEnter2D(GameObject* /*other*/) {}

  // The registered type name ("LearnManager"); set when created through the registry.
  const std::string& TypeName() const { return typeName_; }

  // Starts a routine owned by this behaviour; it runs at once up to its first wait.
  void StartRoutine(Routine routine);
  void StopAllRoutines();
  // Calls `action` once after `seconds`.
  void Invoke(double seconds, std::function<void()> action);
  // Calls `action` after `delay`, then every `interval` seconds.
  void InvokeRepeating(double delay, double interval, std::function<void()> action);

  bool enabled = true;
  bool started = false;

  // Copies through the registry (a behaviour type registered with a copy constructor).
  std::unique_ptr<Component> Clone() const override;

 private:
  friend class Registry;
  std::string typeName_;
};

}  // namespace engine
