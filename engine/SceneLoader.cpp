// Scene files → Scene objects, with every reference checked (see SceneLoader.h).
//
// Index: 1. errors, anchors, pending references and limits  2. the builder's steps
//        3. reading values  4. building objects and expanding "like"  5. components
//        6. fields and objects  7. click actions  8. colours, size checks and the loads
#include "engine/SceneLoader.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/Registry.h"

namespace engine {
namespace {

using nlohmann::json;

// ---- 1. Errors, anchors, pending references and limits ----------------------

// Thrown with the object path and the complaint; turned into the one error line.
struct LoadError : std::runtime_error {
  // Derives from runtime_error, so the catch of std::logic_error in MakeAction cannot swallow it.
  LoadError(const std::string& object, const std::string& what) : std::runtime_error(what), object(object) {}
  std::string object;
};

// The member `key` of `spec`, or null; a reference into the document, never a copy.
const json& Member(const json& spec, const char* key) {
  // Static, so that the returned reference outlives the call. Callers see a missing key and an
  // explicit null alike.
  static const json null;
  auto it = spec.find(key);
  return it == spec.end() ? null : *it;
}

struct Anchors {
  Vec2 min, max;
};

// Each entry is the min and max corner, with y growing upwards: "top" lies at y = 1. Where min and
// max differ on an axis the rectangle spans that axis, as "top-stretch" does from (0, 1) to (1,
// 1).
const std::map<std::string, Anchors>& AnchorPresets() {
  static const std::map<std::string, Anchors> presets{
      {"center", {{0.5f, 0.5f}, {0.5f, 0.5f}}},   {"stretch", {{0, 0}, {1, 1}}},
      {"top-left", {{0, 1}, {0, 1}}},             {"top", {{0.5f, 1}, {0.5f, 1}}},
      {"top-right", {{1, 1}, {1, 1}}},            {"left", {{0, 0.5f}, {0, 0.5f}}},
      {"right", {{1, 0.5f}, {1, 0.5f}}},          {"bottom-left", {{0, 0}, {0, 0}}},
      {"bottom", {{0.5f, 0}, {0.5f, 0}}},         {"bottom-right", {{1, 0}, {1, 0}}},
      {"top-stretch", {{0, 1}, {1, 1}}},          {"middle-stretch", {{0, 0.5f}, {1, 0.5f}}},
      {"bottom-stretch", {{0, 0}, {1, 0}}},       {"left-stretch", {{0, 0}, {0, 1}}},
      {"center-stretch", {{0.5f, 0}, {0.5f, 1}}}, {"right-stretch", {{1, 0}, {1, 1}}},
  };
  return presets;
}

// A field or binding to resolve once the whole tree exists.
struct PendingField {
  // The path of the object that wrote the field, kept for the error message.
  std::string object;
  Behaviour* behaviour;
  std::string field;
  // A copy, because the spec it is read from is usually Build's local expanded one, which is gone
  // by the time fields are resolved.
  json value;
};
struct PendingBinding {
  std::string object;
  Button* button;
  std::string binding;
};

// Deepest chain of "like" references followed before the load fails (a loop).
constexpr int kMaxLikeDepth = 16;
// The most objects a scene may hold, and how deep they may nest: in the file as
// written and once every "like" is expanded (an object like a template it sits in
// would otherwise repeat itself without end).
constexpr std::size_t kMaxSceneObjects = 20000;
constexpr int kMaxSceneDepth = 64;
// "like": "parts/card" reads card.json from the parts folder; without the prefix the name is
// looked up among the scene's templates.
constexpr const char* kPartPrefix = "parts/";
// The binding type that stands for the scene's own controller.
constexpr const char* kOwnController = "Controller";

// ---- 2. The builder's steps -------------------------------------------------

class Builder {
 public:
  Builder(Scene& scene, std::filesystem::path partsDir) : scene_(scene), partsDir_(std::move(partsDir)) {}

  // Works in two passes: all names are registered first, so a template can be "like" another that
  // stands later in the list. Only then are the objects built.
  void BuildTemplates(const json& list) {
    for (const json& spec : List(list, "templates", "")) {
      std::string name = NameOf(spec, "(template)");
      if (templateSpecs_.count(name)) throw LoadError(name, "duplicate template name");
      templateSpecs_[name] = &spec;
    }
    // While this is set, AddBehaviour keeps new behaviours out of sceneBehaviours_, so
    // ResolveObjects passes over those in templates. Their fields are still set and their parts
    // still checked.
    inTemplates_ = true;
    for (const json& spec : List(list, "templates", "")) scene_.AddTemplate(Build(spec, ""));
    inTemplates_ = false;
  }

  // The parent path starts empty, so paths in error lines begin with the name of the top-level
  // object and leave out the root.
  void BuildObjects(const json& list) {
    for (const json& spec : List(list, "objects", "")) scene_.root().AddChild(Build(spec, ""));
  }

  // The controller is a behaviour on the scene root. A scene may do without one; controllerType_
  // then stays empty, and a click action written as "Controller.…" fails in MakeAction.
  void AttachController(const json& controller) {
    if (controller.is_null()) return;
    if (!controller.is_object()) throw LoadError("(controller)", "controller must be an object");
    controllerType_ = Get<std::string>(controller, "type", "", "(controller)");
    AddBehaviour(scene_.root(), controller, "(controller)");
  }

  // Runs after all objects are built, since a field may name an object that stands later in the
  // file.
  void ResolveFields() {
    for (const PendingField& f : fields_) SetField(f);
  }

  // Buttons inside templates are bound here too. Their actions call a behaviour of the scene tree,
  // because MakeAction searches no templates.
  void ResolveBindings() {
    for (const PendingBinding& b : bindings_) b.button->AddPersistentAction(MakeAction(b));
  }

  // Sets every scene object the tree's behaviours declared in their registration.
  void ResolveObjects() {
    for (const auto& [behaviour, path] : sceneBehaviours_) {
      const BehaviourType* type = Registry::Find(behaviour->TypeName());
      for (const ObjectInfo& info : type->objects)
        for (int i = 0; i < std::max(info.count, 1); ++i) {
          // A count of 0 means one object with exactly this name. A count of 3 for "btn" looks up
          // "btn1", "btn2" and "btn3" and passes them to the setter with indexes 0, 1 and 2. A
          // count of 1 still looks up "btn1".
          const std::string name = info.count == 0 ? info.name : info.name + std::to_string(i + 1);
          GameObject* found = FindUsed(*type, info, name, path);
          // The setter is called even when an optional object is missing, and then receives null.
          info.set(*behaviour, i, found);
          // Recorded under the declared name without its number, so that CheckParts finds the
          // whole numbered series under one holder name.
          Hold(behaviour, info.name, found);
        }
    }
  }

  // Fails the load when an object a behaviour holds lacks a part its registration
  // declared. A holder the scene left out (an optional object, an unset field) has
  // nothing to check.
  void CheckParts() {
    // Reads what ResolveFields and ResolveObjects recorded through Hold, so it has to run after
    // both.
    for (const auto& [behaviour, path] : allBehaviours_) {
      const BehaviourType* type = Registry::Find(behaviour->TypeName());
      for (const PartsInfo& parts : type->parts) {
        // Separates a holder name the type never declared, which is an error, from a declared one
        // that resolved to nothing, which passes.
        if (!parts.holder.empty() && !Holds(*type, parts.holder))
          throw LoadError(path, type->name + " declares parts of \"" + parts.holder +
                                    "\", which is neither its field nor its object");
        // An empty holder name means the behaviour's own object. For a name with nothing recorded,
        // held_ yields an empty list and the loop below does nothing.
        std::vector<GameObject*> holders = parts.holder.empty() ? std::vector<GameObject*>{behaviour->gameObject()}
                                                                : held_[{behaviour, parts.holder}];
        for (GameObject* holder : holders)
          for (const std::string& part : parts.names)
            if (holder && !holder->FindPart(part))
              throw LoadError(path, type->name + " uses part \"" + part + "\" of \"" + HolderName(*holder) +
                                        "\", which it does not have");
      }
    }
  }

 private:
  // ---- 3. Reading values ----------------------------------------------------

  static const json& List(const json& value, const std::string& what, const std::string& object) {
    // Static for the same reason as in Member: the caller iterates over a reference. A missing
    // list counts as an empty one, while a value of another type is an error.
    static const json empty = json::array();
    if (value.is_null()) return empty;
    if (!value.is_array()) throw LoadError(object.empty() ? "(scene)" : object, "\"" + what + "\" must be a list");
    return value;
  }

  static std::string NameOf(const json& spec, const std::string& where) {
    // The order of the tests matters: reading a missing key of a const json is undefined, so
    // contains must come before spec["name"], and is_string before the get.
    if (!spec.is_object() || !spec.contains("name") || !spec["name"].is_string() || spec["name"].get<std::string>().empty())
      throw LoadError(where, "every object needs a non-empty \"name\"");
    return spec["name"].get<std::string>();
  }

  // Top-level names stand alone: "" and "panel" give "panel", while "panel" and "btn" give
  // "panel/btn".
  static std::string Join(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
  }

  static Vec2 ReadVec2(const json& v, const std::string& object, const std::string& key) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
      throw LoadError(object, "\"" + key + "\" must be [x, y]");
    return {v[0].get<float>(), v[1].get<float>()};
  }

  // A value that is not a text takes the same error path as a badly written colour; dump quotes it
  // as it stands in the file.
  static Color ReadColor(const json& v, const std::string& object) {
    std::optional<Color> c = v.is_string() ? ParseColor(v.get<std::string>()) : std::nullopt;
    if (!c) throw LoadError(object, "bad colour " + v.dump() + " (use \"#RRGGBB\" or \"#RRGGBBAA\")");
    return *c;
  }

  // Refuses unknown keys so that a misspelt one fails the load instead of being silently ignored.
  // For a value such as 5 in place of an object, it.key() throws a json::exception, which
  // BuildScene reports without an object path.
  static void CheckKeys(const json& spec, const std::set<std::string>& allowed, const std::string& object,
                        const std::string& what) {
    for (auto it = spec.begin(); it != spec.end(); ++it)
      if (!allowed.count(it.key())) throw LoadError(object, "unknown " + what + " key \"" + it.key() + "\"");
  }

  template <class T>
  static T Get(const json& spec, const char* key, T fallback, const std::string& object) {
    // Callers mostly pass the component's current value as the fallback, so a key left out keeps
    // the component's default.
    if (!spec.contains(key)) return fallback;
    try {
      return spec[key].get<T>();
    } catch (const json::exception&) {
      // Turns the library's type error into one that names the object and the key.
      throw LoadError(object, std::string("\"") + key + "\" has the wrong type");
    }
  }

  // ---- 4. Building objects and expanding "like" -----------------------------

  std::unique_ptr<GameObject> Build(const json& written, const std::string& parentPath, int depth = 1) {
    // The name is read from the object as written, not from what it is like, so every object has
    // to state its own name even when it copies a template.
    std::string name = NameOf(written, parentPath.empty() ? "(root)" : parentPath);
    std::string path = Join(parentPath, name);
    // Top-level objects have depth 1. Each Build expands one more level, so a template with a
    // child that is like the template itself ends here, at depth 65, instead of recursing for
    // ever.
    if (depth > kMaxSceneDepth)
      throw LoadError(path, "objects nested deeper than " + std::to_string(kMaxSceneDepth) + " once \"like\" is expanded");
    // Counts templates and scene objects together, including those that come from "like" and part
    // files, which CheckSceneSize does not follow. The 20000th object passes and the next one
    // fails.
    if (++built_ > kMaxSceneObjects)
      throw LoadError(path, "more than " + std::to_string(kMaxSceneObjects) + " objects once \"like\" is expanded");
    // Resolves this object's own "like". Children can still carry theirs, which are expanded when
    // Build reaches them.
    const json spec = Expand(written, path, 0);
    std::unique_ptr<GameObject> o = std::make_unique<GameObject>(name);
    ApplyTransform(*o, spec, path);
    o->tag = Get<std::string>(spec, "tag", o->tag, path);
    o->SetActive(Get<bool>(spec, "active", o->activeSelf(), path));
    o->mirror = Get<bool>(spec, "mirror", o->mirror, path);
    if (spec.contains("image")) ApplyImage(*o, spec["image"], path);
    if (spec.contains("text")) ApplyText(*o, spec["text"], path);
    if (spec.contains("button")) ApplyButton(*o, spec["button"], path);
    if (spec.contains("collider")) ApplyCollider(*o, spec["collider"], path);
    // The behaviours are attached here, but their fields are only queued.
    for (const json& b : List(Member(spec, "behaviours"), "behaviours", path)) AddBehaviour(*o, b, path);
    for (const json& child : List(Member(spec, "children"), "children", path)) o->AddChild(Build(child, path, depth + 1));
    // Has to follow the children, because the scroll content is looked up among the descendants of
    // this object.
    if (spec.contains("scroll")) ApplyScroll(*o, spec["scroll"], path);
    return o;
  }

  static void CheckObjectKeys(const json& spec, const std::string& path) {
    CheckKeys(spec,
              {"name", "tag", "active", "anchor", "anchorMin", "anchorMax", "pivot", "pos", "size", "scale", "like",
               "mirror", "image", "text", "button", "scroll", "collider", "behaviours", "children"},
              path, "object");
  }

  // The object as written, with its "like" resolved: a copy of the template or part
  // it names, overridden by what the object itself says. Component keys are merged
  // key by key; children of the same name are merged, others are added.
  json Expand(const json& spec, const std::string& path, int depth) {
    // Each spec in a "like" chain passes through here, so templates and parts have their keys
    // checked as strictly as the object that uses them.
    CheckObjectKeys(spec, path);
    if (!spec.contains("like")) return spec;
    // The object as written has depth 0, so a chain of 16 references still resolves and a 17th
    // fails. Two templates that are like each other end here.
    if (depth >= kMaxLikeDepth) throw LoadError(path, "\"like\" references go round in a loop");
    std::string like = Get<std::string>(spec, "like", "", path);
    // The base is fully resolved before the object's own keys go over it, so in a chain the
    // nearest spec wins. With a base text of size 20 and text "A", an object that gives only text
    // "B" ends up with "B" at size 20.
    json base = Expand(LikedSpec(like, path), path, depth + 1);
    base.erase("like");
    Merge(base, spec, path, depth);
    base.erase("like");
    return base;
  }

  const json& LikedSpec(const std::string& like, const std::string& path) {
    // rfind with position 0 tests only the start of the string, so this is a prefix check;
    // "parts/card" passes "card" on to Part.
    if (like.rfind(kPartPrefix, 0) == 0) return Part(like.substr(std::string(kPartPrefix).size()), path);
    // BuildTemplates has registered all template names before the first Build, so a failed lookup
    // means the name does not exist rather than that it comes later.
    auto it = templateSpecs_.find(like);
    if (it == templateSpecs_.end()) throw LoadError(path, "\"like\" names no template \"" + like + "\"");
    return *it->second;
  }

  // A part file scenes/parts/<name>.json holds one object; read once per load.
  const json& Part(const std::string& name, const std::string& path) {
    auto cached = parts_.find(name);
    if (cached != parts_.end()) return cached->second;
    // A part name must be a bare file name directly in the parts folder: "card" passes, while "",
    // "..", and "sub/card" are reported as naming no part.
    bool plain = !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
    std::ifstream in(partsDir_ / (name + ".json"));
    if (!plain || !in) throw LoadError(path, "\"like\" names no part \"" + name + "\" in " + partsDir_.string());
    // With exceptions switched off, parse returns a discarded value on bad input, which the next
    // line tests.
    json part = json::parse(in, nullptr, false);
    if (part.is_discarded() || !part.is_object()) throw LoadError(path, "part \"" + name + "\" is not valid JSON");
    // Entries of a std::map stay where they are when others are added, so this reference remains
    // valid while Expand goes on to load further parts.
    return parts_.emplace(name, std::move(part)).first->second;
  }

  // The merge goes one level into a component. A "button" that gives only "keys" keeps the base's
  // "colors", but one that gives "colors" replaces that whole object, including colours it does
  // not mention. Lists such as "behaviours" are replaced, not joined.
  void Merge(json& base, const json& over, const std::string& path, int depth) {
    for (auto it = over.begin(); it != over.end(); ++it) {
      const std::string& key = it.key();
      // Children are the one list matched item by item, by name.
      if (key == "children") MergeChildren(base, it.value(), path, depth);
      else if (key == "like") continue;
      else if (it->is_object() && base.contains(key) && base[key].is_object()) base[key].update(*it);
      else base[key] = *it;
    }
  }

  void MergeChildren(json& base, const json& children, const std::string& path, int depth) {
    // Indexing creates a null entry when the base has no children, and the next line turns it into
    // a list to append to.
    json& list = base["children"];
    if (list.is_null()) list = json::array();
    for (const json& child : List(children, "children", path)) {
      std::string childName = NameOf(child, path);
      // Matches direct children only; a deeper object is reached by repeating its parents' names
      // in the nested "children" lists.
      auto same = std::find_if(list.begin(), list.end(), [&](const json& c) {
        return c.is_object() && c.value("name", "") == childName;
      });
      // A child with its own "like" replaces its namesake outright instead of merging with it, and
      // moves to the end of the list. A child with a new name is appended as written.
      if (same == list.end() || child.contains("like")) {
        if (same != list.end()) list.erase(same);
        list.push_back(child);
        // Needed after the erase, since the iterator same is no longer valid.
        continue;
      }
      // The base's child may itself use "like", so it is expanded before the override is laid over
      // it. The result goes back into the same slot, which keeps the order of the children.
      json merged = Expand(*same, Join(path, childName), depth + 1);
      Merge(merged, child, Join(path, childName), depth + 1);
      *same = std::move(merged);
    }
  }

  GameObject* FindUsed(const BehaviourType& type, const ObjectInfo& info, const std::string& name,
                       const std::string& path) {
    // Searches the scene tree and not the templates. The name may be a slash path, and the first
    // match in tree order is taken.
    GameObject* found = scene_.Find(name);
    if (!found && !info.optional)
      throw LoadError(path, type.name + " uses object \"" + name + "\", which the scene does not have");
    return found;
  }

  // ---- 5. Components --------------------------------------------------------

  static void ApplyTransform(GameObject& o, const json& spec, const std::string& path) {
    // The preset is applied first, so that the explicit keys below can refine it.
    if (spec.contains("anchor")) {
      std::string preset = Get<std::string>(spec, "anchor", "", path);
      auto it = AnchorPresets().find(preset);
      if (it == AnchorPresets().end()) throw LoadError(path, "unknown anchor \"" + preset + "\"");
      o.rect.anchorMin = it->second.min;
      o.rect.anchorMax = it->second.max;
      // Only the full "stretch" drops the default size, making the object exactly as large as its
      // parent. The other stretch presets keep it unless "size" is given.
      if (preset == "stretch" && !spec.contains("size")) o.rect.sizeDelta = {0, 0};
    }
    // An explicit corner wins over the preset, even when the preset is the object's own and the
    // corner was inherited through "like".
    if (spec.contains("anchorMin")) o.rect.anchorMin = ReadVec2(spec["anchorMin"], path, "anchorMin");
    if (spec.contains("anchorMax")) o.rect.anchorMax = ReadVec2(spec["anchorMax"], path, "anchorMax");
    if (spec.contains("pivot")) o.rect.pivot = ReadVec2(spec["pivot"], path, "pivot");
    if (spec.contains("pos")) o.rect.anchoredPosition = ReadVec2(spec["pos"], path, "pos");
    if (spec.contains("size")) o.rect.sizeDelta = ReadVec2(spec["size"], path, "size");
    if (spec.contains("scale")) {
      const json& s = spec["scale"];
      if (!s.is_array() || (s.size() != 2 && s.size() != 3)) throw LoadError(path, "\"scale\" must be [x, y] or [x, y, z]");
      // The third number may be left out: [2, 2] becomes (2, 2, 1). An item that is not a number
      // throws a json::exception, which BuildScene reports.
      o.rect.localScale = {s[0].get<float>(), s[1].get<float>(), s.size() == 3 ? s[2].get<float>() : 1.f};
    }
  }

  // An empty "image": {} is enough to give the object an Image with default settings.
  static void ApplyImage(GameObject& o, const json& spec, const std::string& path) {
    CheckKeys(spec,
              {"sprite", "mirroredSprite", "color", "type", "border", "fillCenter", "fill", "preserveAspect", "enabled",
               "raycast"},
              path, "image");
    Image* img = o.GetComponent<Image>();
    if (!img) img = o.AddComponent<Image>();
    if (spec.contains("sprite")) {
      std::string sprite = Get<std::string>(spec, "sprite", "", path);
      img->sprite = Resources::LoadSprite(sprite);
      // An empty sprite means the file could not be loaded; failing here shows a wrong name at
      // load time instead of as a blank image later.
      if (img->sprite.empty()) throw LoadError(path, "sprite \"" + sprite + "\" not found under the resource root");
    }
    if (spec.contains("mirroredSprite")) {
      std::string sprite = Get<std::string>(spec, "mirroredSprite", "", path);
      img->mirroredSprite = Resources::LoadSprite(sprite);
      if (img->mirroredSprite.empty())
        throw LoadError(path, "mirrored sprite \"" + sprite + "\" not found under the resource root");
    }
    if (spec.contains("color")) img->color = ReadColor(spec["color"], path);
    if (spec.contains("type")) {
      std::string type = Get<std::string>(spec, "type", "", path);
      if (type == "simple") img->type = ImageType::Simple;
      else if (type == "sliced") img->type = ImageType::Sliced;
      else if (type == "filled") img->type = ImageType::Filled;
      else throw LoadError(path, "unknown image type \"" + type + "\"");
    }
    img->border = Get<float>(spec, "border", img->border, path);
    img->fillCenter = Get<bool>(spec, "fillCenter", img->fillCenter, path);
    img->fillAmount = Get<float>(spec, "fill", img->fillAmount, path);
    img->preserveAspect = Get<bool>(spec, "preserveAspect", img->preserveAspect, path);
    img->enabled = Get<bool>(spec, "enabled", img->enabled, path);
    img->raycastTarget = Get<bool>(spec, "raycast", img->raycastTarget, path);
  }

  static void ApplyText(GameObject& o, const json& spec, const std::string& path) {
    CheckKeys(spec, {"text", "size", "color", "align", "wrap", "bold", "translate"}, path, "text");
    Text* t = o.GetComponent<Text>();
    if (!t) t = o.AddComponent<Text>();
    t->text = Get<std::string>(spec, "text", t->text, path);
    t->fontSize = Get<float>(spec, "size", t->fontSize, path);
    if (spec.contains("color")) t->color = ReadColor(spec["color"], path);
    t->wrap = Get<bool>(spec, "wrap", t->wrap, path);
    t->bold = Get<bool>(spec, "bold", t->bold, path);
    t->translate = Get<bool>(spec, "translate", t->translate, path);
    if (spec.contains("align")) SetAlign(*t, Get<std::string>(spec, "align", "", path), path);
  }

  static void SetAlign(Text& t, const std::string& align, const std::string& path) {
    // A single side leaves the other axis centred: "left" is Left and Middle, "top" is Center and
    // Top.
    static const std::map<std::string, std::pair<HAlign, VAlign>> table{
        {"center", {HAlign::Center, VAlign::Middle}},   {"left", {HAlign::Left, VAlign::Middle}},
        {"right", {HAlign::Right, VAlign::Middle}},     {"top-left", {HAlign::Left, VAlign::Top}},
        {"top", {HAlign::Center, VAlign::Top}},         {"top-right", {HAlign::Right, VAlign::Top}},
        {"bottom-left", {HAlign::Left, VAlign::Bottom}}, {"bottom", {HAlign::Center, VAlign::Bottom}},
        {"bottom-right", {HAlign::Right, VAlign::Bottom}}};
    auto it = table.find(align);
    if (it == table.end()) throw LoadError(path, "unknown text alignment \"" + align + "\"");
    t.halign = it->second.first;
    t.valign = it->second.second;
  }

  // Not static like the other Apply methods, because it queues click actions in bindings_.
  void ApplyButton(GameObject& o, const json& spec, const std::string& path) {
    CheckKeys(spec, {"onClick", "interactable", "colors", "keys", "focus"}, path, "button");
    Button* b = o.GetComponent<Button>();
    if (!b) b = o.AddComponent<Button>();
    b->interactable = Get<bool>(spec, "interactable", b->interactable, path);
    b->takesFocus = Get<bool>(spec, "focus", b->takesFocus, path);
    if (spec.contains("colors")) {
      const json& c = spec["colors"];
      // The colours are optional one by one; those left out keep the button's defaults.
      CheckKeys(c, {"normal", "highlighted", "pressed", "disabled"}, path, "button colour");
      if (c.contains("normal")) b->normalColor = ReadColor(c["normal"], path);
      if (c.contains("highlighted")) b->highlightedColor = ReadColor(c["highlighted"], path);
      if (c.contains("pressed")) b->pressedColor = ReadColor(c["pressed"], path);
      if (c.contains("disabled")) b->disabledColor = ReadColor(c["disabled"], path);
    }
    for (const json& key : List(Member(spec, "keys"), "keys", path)) {
      if (!key.is_string() || key.get<std::string>().empty())
        throw LoadError(path, "a key binding must be a key name or one character, such as \"left\" or \"1\"");
      b->keys.push_back(key.get<std::string>());
    }
    for (const json& binding : List(Member(spec, "onClick"), "onClick", path)) {
      if (!binding.is_string()) throw LoadError(path, "a click action must be a text \"Type.Method(args)\"");
      // Queued as text, since the behaviour it calls may not be built yet.
      bindings_.push_back({path, b, binding.get<std::string>()});
    }
  }

  static void ApplyCollider(GameObject& o, const json& spec, const std::string& path) {
    CheckKeys(spec, {"trigger"}, path, "collider");
    BoxCollider* c = o.GetComponent<BoxCollider>();
    if (!c) c = o.AddComponent<BoxCollider>();
    c->isTrigger = Get<bool>(spec, "trigger", c->isTrigger, path);
  }

  static void ApplyScroll(GameObject& o, const json& spec, const std::string& path) {
    CheckKeys(spec, {"content", "horizontal", "vertical"}, path, "scroll");
    ScrollRect* s = o.GetComponent<ScrollRect>();
    if (!s) s = o.AddComponent<ScrollRect>();
    std::string content = Get<std::string>(spec, "content", "", path);
    s->content = o.FindDescendant(content);
    if (!s->content) throw LoadError(path, "scroll content \"" + content + "\" is not a child of the scroll view");
    s->horizontal = Get<bool>(spec, "horizontal", s->horizontal, path);
    s->vertical = Get<bool>(spec, "vertical", s->vertical, path);
  }

  // Serves both the "behaviours" lists and the scene's controller, which therefore accepts the
  // same two keys.
  void AddBehaviour(GameObject& o, const json& spec, const std::string& path) {
    CheckKeys(spec, {"type", "fields"}, path, "behaviour");
    std::string type = Get<std::string>(spec, "type", "", path);
    std::unique_ptr<Behaviour> b = Registry::Create(type);
    if (!b) throw LoadError(path, "unknown behaviour type \"" + type + "\"");
    // Taken before the move: the object owns the behaviour from the next line on, and the loader's
    // lists keep plain pointers to it.
    Behaviour* raw = b.get();
    o.AttachComponent(std::move(b));
    // sceneBehaviours_ drives ResolveObjects, and allBehaviours_, which includes templates, drives
    // CheckParts.
    if (!inTemplates_) sceneBehaviours_.emplace_back(raw, path);
    allBehaviours_.emplace_back(raw, path);
    const json& fields = Member(spec, "fields");
    if (fields.is_null()) return;
    if (!fields.is_object()) throw LoadError(path, "\"fields\" must be an object");
    // Stored unchecked; SetField later tests that the type has such a field and that the value
    // fits it.
    for (auto it = fields.begin(); it != fields.end(); ++it) fields_.push_back({path, raw, it.key(), it.value()});
  }

  // ---- 6. Fields and objects ------------------------------------------------

  GameObject* ResolveObject(const json& v, const std::string& object, const std::string& field) {
    if (!v.is_string()) throw LoadError(object, "field " + field + " must name an object");
    std::string name = v.get<std::string>();
    // The scene tree is searched before the templates, so a scene object hides a template of the
    // same name. Slash paths work for scene objects only, as templates are matched by their own
    // name.
    if (GameObject* o = scene_.Find(name)) return o;
    if (GameObject* t = scene_.FindTemplate(name)) return t;
    throw LoadError(object, "field " + field + ": no object or template \"" + name + "\"");
  }

  static Sprite ResolveSprite(const json& v, const std::string& object, const std::string& field) {
    // A value that is not a text becomes an empty sprite and so ends in the same error as a
    // missing file.
    Sprite s = v.is_string() ? Resources::LoadSprite(v.get<std::string>()) : Sprite{};
    if (s.empty()) throw LoadError(object, "field " + field + ": sprite " + v.dump() + " not found under the resource root");
    return s;
  }

  static AudioClip ResolveClip(const json& v, const std::string& object, const std::string& field) {
    AudioClip c = v.is_string() ? Resources::LoadClip(v.get<std::string>()) : AudioClip{};
    if (c.empty()) throw LoadError(object, "field " + field + ": clip " + v.dump() + " not found under the resource root");
    return c;
  }

  // Resolves the items in file order through one. An empty list is allowed, and a single bad item
  // fails the load, because one throws.
  template <class T, class F>
  static std::vector<T> ResolveList(const json& v, const std::string& object, const std::string& field, F&& one) {
    if (!v.is_array()) throw LoadError(object, "field " + field + " must be a list");
    std::vector<T> out;
    for (const json& item : v) out.push_back(one(item));
    return out;
  }

  void SetField(const PendingField& f) {
    const BehaviourType* type = Registry::Find(f.behaviour->TypeName());
    auto it = type->fields.find(f.field);
    if (it == type->fields.end()) throw LoadError(f.object, type->name + " has no field \"" + f.field + "\"");
    const FieldInfo& info = it->second;
    const std::string where = type->name + "." + f.field;
    // Only the member that belongs to the field's kind is filled; the others keep their defaults.
    FieldValue value;
    const json& v = f.value;
    // Checks the type before handing the raw JSON value to the setter, and names the expected kind
    // in the error.
    auto scalarOf = [&](bool ok, const char* kind) {
      if (!ok) throw LoadError(f.object, "field " + where + " must be " + kind + ", not " + v.dump());
      value.scalar = v;
    };
    switch (info.kind) {
      case FieldKind::Object: value.object = ResolveObject(v, f.object, where); break;
      case FieldKind::Sprite: value.sprite = ResolveSprite(v, f.object, where); break;
      case FieldKind::Clip: value.clip = ResolveClip(v, f.object, where); break;
      case FieldKind::AudioSource:
        // A JSON value of any other type also compares unequal to the text, so no separate type
        // check is needed.
        if (v != "scene") throw LoadError(f.object, "field " + where + " must be \"scene\" (the scene's sound source)");
        value.source = &scene_.audio();
        break;
      // The file names the object that carries the behaviour, not the behaviour itself.
      case FieldKind::Behaviour: value.behaviour = ResolveBehaviour(v, info, f.object, where); break;
      // Stricter than Float: 2 fits both kinds, but 2.0 is refused for an int.
      case FieldKind::Int: scalarOf(v.is_number_integer(), "an int"); break;
      case FieldKind::Float: scalarOf(v.is_number(), "a number"); break;
      case FieldKind::Bool: scalarOf(v.is_boolean(), "true or false"); break;
      case FieldKind::String: scalarOf(v.is_string(), "a text"); break;
      case FieldKind::ObjectList:
        value.objects = ResolveList<GameObject*>(v, f.object, where, [&](const json& i) { return ResolveObject(i, f.object, where); });
        break;
      case FieldKind::SpriteList:
        value.sprites = ResolveList<Sprite>(v, f.object, where, [&](const json& i) { return ResolveSprite(i, f.object, where); });
        break;
      case FieldKind::ClipList:
        value.clips = ResolveList<AudioClip>(v, f.object, where, [&](const json& i) { return ResolveClip(i, f.object, where); });
        break;
    }
    info.set(*f.behaviour, value);
    if (info.kind == FieldKind::Object) Hold(f.behaviour, f.field, value.object);
    // value.objects is filled only for an ObjectList field, so for other kinds the loop does
    // nothing.
    for (GameObject* o : value.objects) Hold(f.behaviour, f.field, o);
  }

  // Nulls are dropped here, so an optional object that was not found leaves nothing for CheckParts
  // to look at.
  void Hold(const Behaviour* behaviour, const std::string& name, GameObject* object) {
    if (object) held_[{behaviour, name}].push_back(object);
  }

  // Compares with the declared object name, without the numbers ResolveObjects adds.
  static bool Holds(const BehaviourType& type, const std::string& name) {
    return type.fields.count(name) ||
           std::any_of(type.objects.begin(), type.objects.end(), [&](const ObjectInfo& o) { return o.name == name; });
  }

  // The holder as the file names it: its path, the template's name, or the root.
  static std::string HolderName(const GameObject& holder) {
    if (holder.parent()) return holder.Path();
    return holder.name.empty() ? "(root)" : holder.name;
  }

  Behaviour* ResolveBehaviour(const json& v, const FieldInfo& info, const std::string& object, const std::string& where) {
    GameObject* holder = ResolveObject(v, object, where);
    for (const auto& c : holder->components()) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      // typeid gives the most derived type, so a behaviour of a class derived from the wanted one
      // does not match. With several matches on the object, the first is taken.
      if (b && typeid(*b).name() == info.behaviourTypeId) return b;
    }
    throw LoadError(object, "field " + where + ": object " + v.dump() + " has no behaviour of the field's type");
  }

  // ---- 7. Click actions -----------------------------------------------------

  Button::Action MakeAction(const PendingBinding& b) {
    const std::string& text = b.binding;
    // In "Quiz.Pick(3)" the dot is at 4 and the bracket at 9, which gives type "Quiz", method
    // "Pick" and argument text "3". Only the first dot counts, so a number such as 1.5 among the
    // arguments does no harm.
    std::size_t dot = text.find('.');
    std::size_t open = text.find('(');
    // An empty text has no dot and is caught by the first test, so back() is not called on it.
    if (dot == std::string::npos || open == std::string::npos || open < dot || text.back() != ')')
      throw LoadError(b.object, "click action \"" + text + "\" is not of the form Type.Method(args)");
    std::string type = text.substr(0, dot);
    if (type == kOwnController) {
      if (controllerType_.empty()) throw LoadError(b.object, "click action \"" + text + "\": the scene has no controller");
      type = controllerType_;
    }
    std::string method = text.substr(dot + 1, open - dot - 1);
    // The 2 takes off both brackets: 12 characters with the bracket at 9 leave a length of 1. For
    // "Pick()" the length is 0 and the text empty.
    std::string argText = text.substr(open + 1, text.size() - open - 2);
    const BehaviourType* info = Registry::Find(type);
    if (!info) throw LoadError(b.object, "click action \"" + text + "\": unknown type " + type);
    auto handler = info->handlers.find(method);
    if (handler == info->handlers.end())
      throw LoadError(b.object, "click action \"" + text + "\": " + type + " has no handler " + method);
    // A reference to the map's own slot, which starts as null, so the search result is stored for
    // later bindings to the same type. If the scene has several behaviours of that type, all these
    // actions call the first in tree order.
    Behaviour*& target = targets_[type];
    if (!target) target = scene_.FindBehaviour(type);
    if (!target) throw LoadError(b.object, "click action \"" + text + "\": no " + type + " in this scene");
    std::vector<Arg> args = ParseArgs(argText, b.object, text);
    try {
      // Binding now rather than at the click makes wrong arguments fail the load.
      return Registry::Bind(target, method, args);
    } catch (const std::logic_error&) {
      throw LoadError(b.object, "click action \"" + text + "\": arguments do not match " + type + "." + method);
    }
  }

  static std::vector<Arg> ParseArgs(const std::string& argText, const std::string& object, const std::string& text) {
    // The brackets turn the arguments into a JSON list: 3, "a" becomes [3, "a"], and an empty text
    // becomes [], meaning no arguments. Texts therefore need double quotes.
    json parsed = json::parse("[" + argText + "]", nullptr, false);
    if (parsed.is_discarded()) throw LoadError(object, "click action \"" + text + "\": arguments do not parse");
    std::vector<Arg> args;
    for (const json& a : parsed) {
      // The way a number is written decides its type: 1 is passed as an int and 1.0 as a float.
      if (a.is_number_integer()) args.emplace_back(a.get<int>());
      else if (a.is_number_float()) args.emplace_back(a.get<float>());
      else if (a.is_boolean()) args.emplace_back(a.get<bool>());
      else if (a.is_string()) args.emplace_back(a.get<std::string>());
      else throw LoadError(object, "click action \"" + text + "\": arguments are ints, numbers, true/false or texts");
    }
    return args;
  }

  // The behaviour that click actions of each type call, found once per type.
  std::map<std::string, Behaviour*> targets_;
  Scene& scene_;
  std::filesystem::path partsDir_;
  std::string controllerType_;
  bool inTemplates_ = false;
  std::size_t built_ = 0;  // objects built so far, templates and scene objects
  std::map<std::string, json> parts_;
  std::vector<std::pair<Behaviour*, std::string>> sceneBehaviours_;
  std::vector<std::pair<Behaviour*, std::string>> allBehaviours_;
  // The objects each behaviour's fields and objects resolved to, by field or object name.
  std::map<std::pair<const Behaviour*, std::string>, std::vector<GameObject*>> held_;
  // Points into the scene document, which must outlive the builder and stay unchanged while it
  // works.
  std::map<std::string, const json*> templateSpecs_;
  std::vector<PendingField> fields_;
  std::vector<PendingBinding> bindings_;
};

}  // namespace

// ---- 8. Colours, size checks and the loads ----------------------------------

std::optional<Color> ParseColor(const std::string& text) {
  // "#RRGGBB" has 7 characters and "#RRGGBBAA" has 9. The length is tested first, so text[0]
  // exists when it is read.
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  // Reads the two hex digits at i, in either case, or returns -1 if one is not a digit. "8F" gives
  // 8 * 16 + 15 = 143.
  auto hex = [&](std::size_t i) -> int {
    int v = 0;
    for (std::size_t k = i; k < i + 2; ++k) {
      char c = text[k];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return -1;
      v = v * 16 + d;
    }
    return v;
  };
  // Without its own two digits, alpha is 255, fully opaque.
  int r = hex(1), g = hex(3), b = hex(5), a = text.size() == 9 ? hex(7) : 255;
  if (r < 0 || g < 0 || b < 0 || a < 0) return std::nullopt;
  // Scales 0..255 to 0..1: "#FF8000" becomes about (1, 0.5, 0, 1).
  return Color{r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

namespace {

// "" when the objects and templates of `doc` stay within the limits, else the
// complaint. Walks the document with a list of its own, not the call stack.
std::string CheckSceneSize(const json& doc) {
  // Objects still to be visited, each with its depth. Top-level ones start at 1, as in Build, so
  // both checks count alike.
  std::vector<std::pair<const json*, int>> open;
  for (const char* list : {"objects", "templates"})
    if (doc.contains(list) && doc[list].is_array())
      for (const json& o : doc[list]) open.emplace_back(&o, 1);
  std::size_t objects = 0;
  while (!open.empty()) {
    // Copied out of the list before pop_back removes the entry.
    auto [object, depth] = open.back();
    open.pop_back();
    if (++objects > kMaxSceneObjects) return "more than " + std::to_string(kMaxSceneObjects) + " objects";
    if (depth > kMaxSceneDepth) return "objects nested deeper than " + std::to_string(kMaxSceneDepth);
    // A malformed object is only skipped here; the builder reports it later with its path.
    if (!object->is_object() || !object->contains("children") || !(*object)["children"].is_array()) continue;
    for (const json& child : (*object)["children"]) open.emplace_back(&child, depth + 1);
  }
  return "";
}

// A text of the file quoted in an error line, with its control characters written
// as escapes, so that the error stays one line.
std::string OneLine(const std::string& text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // A plain char may be signed, and the bytes of a non-ASCII letter would then be negative, fall
    // below 0x20 and be escaped by mistake.
    const auto byte = static_cast<unsigned char>(c);
    // Tested first, because a newline is also below 0x20 and would otherwise come out as \x0A.
    if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      // The high and low half of the byte each give one hex digit: a tab, 0x09, becomes \x09.
      out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    } else {
      out += c;
    }
  }
  return out;
}

// The result carries either a scene or an error. After a failure the half-built scene is destroyed
// with its unique_ptr, so callers never see it.
SceneLoadResult BuildScene(const json& doc, const std::string& label, const std::filesystem::path& partsDir) {
  SceneLoadResult result;
  if (!doc.is_object() || !doc.contains("scene") || !doc["scene"].is_string()) {
    result.error = label + ": the file must be an object with a \"scene\" name";
    return result;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    static const std::set<std::string> keys{"scene", "controller", "objects", "templates"};
    if (!keys.count(it.key())) {
      result.error = label + ": unknown key \"" + it.key() + "\"";
      return result;
    }
  }
  // Comes before the builder, so that an oversized file is refused before any object is made.
  if (std::string tooLarge = CheckSceneSize(doc); !tooLarge.empty()) {
    result.error = label + ": the scene has " + tooLarge;
    return result;
  }
  auto scene = std::make_unique<Scene>(doc["scene"].get<std::string>());
  try {
    Builder builder(*scene, partsDir);
    // The order of the steps counts. Templates come first so that objects can be like them;
    // fields, bindings and objects need the finished tree; CheckParts comes last because it reads
    // what the earlier steps recorded.
    builder.BuildTemplates(Member(doc, "templates"));
    builder.AttachController(Member(doc, "controller"));
    builder.BuildObjects(Member(doc, "objects"));
    builder.ResolveFields();
    builder.ResolveBindings();
    builder.ResolveObjects();
    builder.CheckParts();
  } catch (const LoadError& e) {
    result.error = label + ": object '" + e.object + "': " + e.what();
    return result;
  } catch (const json::exception& e) {
    // Catches library errors that the builder did not turn into a LoadError; these lines name no
    // object.
    result.error = label + ": " + e.what();
    return result;
  }
  result.scene = std::move(scene);
  return result;
}

}  // namespace

SceneLoadResult LoadSceneJson(const json& doc, const std::string& label, const std::filesystem::path& partsDir) {
  SceneLoadResult result = BuildScene(doc, label, partsDir);
  // Applied to the finished message, so names and values quoted from the file cannot break the
  // line. An empty error stays empty.
  result.error = OneLine(result.error);
  return result;
}

SceneLoadResult LoadSceneFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return {nullptr, file.string() + ": cannot be read"};
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) return {nullptr, file.string() + ": not valid JSON"};
  // Parts are looked for next to the scene file: "scenes/quiz.json" uses "scenes/parts".
  return LoadSceneJson(doc, file.string(), file.parent_path() / "parts");
}

}  // namespace engine
