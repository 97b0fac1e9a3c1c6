// Scene lookups by name, path and tag; templates; behaviours.
#include "engine/Scene.h"

#include "engine/Registry.h"

namespace engine {
namespace {
// A plain name is compared with the object's own name. A name with a slash must be the tail of the
// object's path, so "b/c" matches "a/b/c".
bool PathMatches(const GameObject& o, std::string_view nameOrPath) {
  if (nameOrPath.find('/') == std::string_view::npos) return o.name == nameOrPath;
  std::string path = o.Path();
  if (path.size() < nameOrPath.size()) return false;
  if (path.compare(path.size() - nameOrPath.size(), nameOrPath.size(), nameOrPath) != 0) return false;
  // The tail has to begin at a whole name: "panel/btn" fits "menu/panel/btn" but not
  // "bigpanel/btn", where the character before it is 'g'.
  return path.size() == nameOrPath.size() || path[path.size() - nameOrPath.size() - 1] == '/';
}

template <class Visit>
void Walk(const GameObject& o, Visit&& visit) {
  // Parents come before their children, which gives the tree order. The starting object itself is
  // not visited.
  for (const auto& child : o.children()) {
    visit(*child);
    Walk(*child, visit);
  }
}
}  // namespace

Scene::Scene(std::string name)
    : name_(std::move(name)), root_(std::make_unique<GameObject>("")), overlay_(std::make_unique<GameObject>("")) {
  // The root alone is tied to the scene here; the overlay stays outside the tree.
  root_->scene_ = this;
  for (GameObject* whole : {root_.get(), overlay_.get()}) {
    whole->rect.anchorMin = {0, 0};
    whole->rect.anchorMax = {1, 1};
    whole->rect.sizeDelta = {0, 0};
  }
  overlay_->SetActive(false);
}

Scene::~Scene() = default;

GameObject* Scene::Find(std::string_view nameOrPath) const {
  GameObject* found = nullptr;
  Walk(*root_, [&](const GameObject& o) {
    // Walk cannot be stopped early, so the test of found keeps the first match and skips the
    // comparison for the rest.
    if (!found && PathMatches(o, nameOrPath)) found = const_cast<GameObject*>(&o);
  });
  return found;
}

std::vector<GameObject*> Scene::FindAll(std::string_view nameOrPath) const {
  std::vector<GameObject*> found;
  Walk(*root_, [&](const GameObject& o) {
    if (PathMatches(o, nameOrPath)) found.push_back(const_cast<GameObject*>(&o));
  });
  return found;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> found;
  Walk(*root_, [&](const GameObject& o) {
    // activeInHierarchy leaves out an object whose parent is inactive, even if its own switch is
    // on.
    if (o.tag == tag && o.activeInHierarchy()) found.push_back(const_cast<GameObject*>(&o));
  });
  return found;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

GameObject* Scene::AddTemplate(std::unique_ptr<GameObject> tmpl) {
  templates_.push_back(std::move(tmpl));
  return templates_.back().get();
}

GameObject* Scene::FindTemplate(std::string_view name) const {
  for (const auto& t : templates_)
    if (t->name == name) return t.get();
  return nullptr;
}

std::vector<Behaviour*> Scene::Behaviours() const {
  std::vector<Behaviour*> found;
  auto collect = [&](const GameObject& o) {
    for (const auto& c : o.components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) found.push_back(b);
  };
  // Walk skips its starting object, so the root, where the loader attaches the controller, is
  // collected separately and comes first.
  collect(*root_);
  Walk(*root_, collect);
  return found;
}

Behaviour* Scene::FindBehaviour(const std::string& typeName) const {
  for (Behaviour* b : Behaviours())
    if (b->TypeName() == typeName) return b;
  return nullptr;
}

}  // namespace engine
