// A loaded scene: the object tree under a root that fills the canvas, the
// templates that controllers clone, the scene's one sound source and its behaviours.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace engine {

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();

  const std::string& name() const { return name_; }
  GameObject& root() { return *root_; }
  const GameObject& root() const { return *root_; }
  AudioSource& audio() { return audio_; }
  // Drawn over the whole tree, filling the canvas (the fade of a scene change);
  // outside the tree, so never found, pressed or walked. Inactive until shown.
  GameObject& overlay() { return *overlay_; }
  const GameObject& overlay() const { return *overlay_; }

  // The first object (active or not) with this name, depth first; a slash path
  // ("panelLearn/btnLearn") is matched against the end of objects' paths.
  GameObject* Find(std::string_view nameOrPath) const;
  // Every object whose name is `name` or whose path ends with `/name`.
  std::vector<GameObject*> FindAll(std::string_view nameOrPath) const;
  // Active objects carrying `tag`, in tree order.
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  GameObject* FindWithTag(std::string_view tag) const;

  // Templates are kept outside the tree (never drawn, never found by Find).
  GameObject* AddTemplate(std::unique_ptr<GameObject> tmpl);
  GameObject* FindTemplate(std::string_view name) const;
  const std::vector<std::unique_ptr<GameObject>>& templates() const { return templates_; }

  // A mirrored scene is drawn right to left (see GameObject::WorldRect).
  bool mirrored() const { return mirrored_; }
  void SetMirrored(bool mirrored) { mirrored_ = mirrored; }

  // Every behaviour in the tree, in tree order.
  std::vector<Behaviour*> Behaviours() const;
  // The first behaviour of the registered type `typeName`.
  Behaviour* FindBehaviour(const std::string& typeName) const;
  template <class T>
  T* FindBehaviourOfType() const {
    for (Behaviour* b : Behaviours())
      if (auto* t = dynamic_cast<T*>(b)) return t;
    return nullptr;
  }

 private:
  std::string name_;
  std::unique_ptr<GameObject> root_;
  std::unique_ptr<GameObject> overlay_;
  std::vector<std::unique_ptr<GameObject>> templates_;
  AudioSource audio_;
  bool mirrored_ = false;
};

}  // namespace engine
