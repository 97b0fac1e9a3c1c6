// The behaviour registry: every controller (and every other behaviour a scene file
// may name) registers its type name, its public handlers and the fields a scene
// may set, so that a scene file's bindings and fields call real code and a wrong
// name fails when the scene loads.
//
//   engine::Registry::Register<LearnManager>("LearnManager")
//       .Handler("ShowNextWord", &LearnManager::ShowNextWord)
//       .Handler("LoadScene", &LearnManager::LoadScene)      // void (std::string)
//       .Field("soundManager", &LearnManager::soundManager)  // SoundManager*
//       .Field("wordCardPrefab", &LearnManager::wordCardPrefab)  // GameObject*
//       .Object("txtWord", &LearnManager::txtWord)               // scene object by name
//       .OptionalObject("txtCoins", &LearnManager::txtCoins)     // may be missing
//       .Objects("imgWord", &GameQuizManager::imgWord)           // imgWord1 .. imgWordN
//       .Parts("wordCardPrefab", {"txtWord", "bar/fill"});         // looked up inside it
//
// Objects are the scene objects a behaviour uses: the loader finds each by name
// once the tree is built and fails the load with one line naming the file, the
// type and the object when a required one is missing. Members of a base class
// (a game frame's bar) may be declared by the derived type's registration.
//
// Parts are the objects a behaviour looks up by name at run time inside an object
// it holds (a template it clones, a card it fills): `Parts(holder, names)` names
// the field or object that holds them ("" for the behaviour's own object), each a
// descendant's name or a slash path. The loader checks each one the same way,
// naming the holder and the part; the look-up itself is GameObject::Part.
//
// A file registers its types at its bottom with
//   MOTMOT_REGISTER(LearnManager) { engine::Registry::Register<LearnManager>("LearnManager")...; }
// The build finds every such line and calls them all from RegisterAllBehaviours().
//
// Handler arguments may be int, float, bool or std::string. Field kinds follow
// the member's type: GameObject* (a scene object or template, by name), Sprite,
// AudioClip (resource paths), AudioSource* (the scene's source), a pointer to a
// registered behaviour type (the behaviour on the named object), int, float,
// bool, std::string, and std::vector of GameObject*, Sprite or AudioClip.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Audio.h"
#include "engine/Behaviour.h"

namespace engine {

using Arg = std::variant<int, float, bool, std::string>;
enum class ArgKind { Int, Float, Bool, String };
std::string ArgKindName(ArgKind kind);
// Formats arguments as a binding does: 3, 1.5, true, "text".
std::string FormatArgs(const std::vector<Arg>& args);

struct HandlerInfo {
  std::vector<ArgKind> params;
  std::function<void(Behaviour&, const std::vector<Arg>&)> call;
};

enum class FieldKind { Object, Sprite, Clip, AudioSource, Behaviour, Int, Float, Bool, String, ObjectList, SpriteList, ClipList };

// What a scene field resolves to before it is set.
struct FieldValue {
  GameObject* object = nullptr;
  std::vector<GameObject*> objects;
  Sprite sprite;
  std::vector<Sprite> sprites;
  AudioClip clip;
  std::vector<AudioClip> clips;
  AudioSource* source = nullptr;
  engine::Behaviour* behaviour = nullptr;
  nlohmann::json scalar;
};

struct FieldInfo {
  FieldKind kind;
  std::string behaviourTypeId;  // for FieldKind::Behaviour: typeid name of the type the behaviour must have
  std::function<void(Behaviour&, const FieldValue&)> set;
};

// A scene object a behaviour uses, set before Awake.
struct ObjectInfo {
  std::string name;    // object name; for a numbered run the stem ("imgWord" → imgWord1..imgWordN)
  int count = 0;       // 0: a single object; N: a numbered run of N objects
  bool optional = false;
  std::function<void(Behaviour&, int index, GameObject*)> set;
};

// Objects a behaviour looks up inside the object of one of its fields or objects.
struct PartsInfo {
  std::string holder;              // the field or object name; "" for the behaviour's own object
  std::vector<std::string> names;  // descendant names or slash paths
};

struct BehaviourType {
  std::string name;
  std::function<std::unique_ptr<Behaviour>()> create;
  std::function<std::unique_ptr<Behaviour>(const Behaviour&)> copy;
  std::map<std::string, HandlerInfo> handlers;
  std::map<std::string, FieldInfo> fields;
  std::vector<ObjectInfo> objects;
  std::vector<PartsInfo> parts;
};

namespace detail {
template <class T>
constexpr ArgKind KindOf() {
  using U = std::decay_t<T>;
  if constexpr (std::is_same_v<U, int>) return ArgKind::Int;
  else if constexpr (std::is_same_v<U, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<U, bool>) return ArgKind::Bool;
  else {
    static_assert(std::is_same_v<U, std::string>, "handler arguments are int, float, bool or std::string");
    return ArgKind::String;
  }
}
template <class T>
std::decay_t<T> ArgAs(const Arg& arg) {
  using U = std::decay_t<T>;
  if constexpr (std::is_same_v<U, float>) {
    if (auto* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
  }
  return std::get<U>(arg);
}
}  // namespace detail

class Registry {
 public:
  template <class T>
  class Builder {
   public:
    explicit Builder(BehaviourType& type) : type_(type) {}

    template <class... Args>
    Builder& Handler(const std::string& name, void (T::*method)(Args...)) {
      HandlerInfo info;
      info.params = {detail::KindOf<Args>()...};
      info.call = [method](Behaviour& b, const std::vector<Arg>& args) {
        CallWith(static_cast<T&>(b), method, args, std::index_sequence_for<Args...>{});
      };
      type_.handlers[name] = std::move(info);
      return *this;
    }

    template <class M>
    Builder& Field(const std::string& name, M T::*member) {
      FieldInfo info;
      info.kind = KindFor<M>(info.behaviourTypeId);
      info.set = [member](Behaviour& b, const FieldValue& v) { Assign(static_cast<T&>(b).*member, v); };
      type_.fields[name] = std::move(info);
      return *this;
    }

    // A scene object the behaviour needs, found by name when the scene loads.
    template <class C>
    Builder& Object(const std::string& name, GameObject* C::*member) {
      return AddObject(name, 0, false, member);
    }
    // A scene object that a scene may leave out (the member stays nullptr).
    template <class C>
    Builder& OptionalObject(const std::string& name, GameObject* C::*member) {
      return AddObject(name, 0, true, member);
    }
    // The objects stem + "1" .. stem + "N", into an array of N.
    template <class C, std::size_t N>
    Builder& Objects(const std::string& stem, std::array<GameObject*, N> C::*member) {
      static_assert(std::is_base_of_v<C, T>, "the member must belong to the registered type or a base");
      return Put({stem, static_cast<int>(N), false,
                  [member](Behaviour& b, int index, GameObject* o) { (static_cast<T&>(b).*member)[index] = o; }});
    }

    // Objects looked up by name inside the field or object `holder` ("" for the
    // behaviour's own object); a type registered again adds to its list.
    Builder& Parts(const std::string& holder, std::vector<std::string> names) {
      for (PartsInfo& existing : type_.parts)
        if (existing.holder == holder) {
          existing.names.insert(existing.names.end(), names.begin(), names.end());
          return *this;
        }
      type_.parts.push_back({holder, std::move(names)});
      return *this;
    }

   private:
    template <class C>
    Builder& AddObject(const std::string& name, int count, bool optional, GameObject* C::*member) {
      static_assert(std::is_base_of_v<C, T>, "the member must belong to the registered type or a base");
      return Put({name, count, optional, [member](Behaviour& b, int, GameObject* o) { static_cast<T&>(b).*member = o; }});
    }

    // Adds the object, or replaces the one of the same name (a type registered again).
    Builder& Put(ObjectInfo info) {
      for (ObjectInfo& existing : type_.objects)
        if (existing.name == info.name) {
          existing = std::move(info);
          return *this;
        }
      type_.objects.push_back(std::move(info));
      return *this;
    }

    template <class... Args, std::size_t... I>
    static void CallWith(T& target, void (T::*method)(Args...), const std::vector<Arg>& args,
                         std::index_sequence<I...>) {
      (target.*method)(detail::ArgAs<Args>(args[I])...);
    }

    template <class M>
    static FieldKind KindFor(std::string& behaviourTypeId) {
      if constexpr (std::is_same_v<M, GameObject*>) return FieldKind::Object;
      else if constexpr (std::is_same_v<M, Sprite>) return FieldKind::Sprite;
      else if constexpr (std::is_same_v<M, AudioClip>) return FieldKind::Clip;
      else if constexpr (std::is_same_v<M, AudioSource*>) return FieldKind::AudioSource;
      else if constexpr (std::is_same_v<M, int>) return FieldKind::Int;
      else if constexpr (std::is_same_v<M, float>) return FieldKind::Float;
      else if constexpr (std::is_same_v<M, bool>) return FieldKind::Bool;
      else if constexpr (std::is_same_v<M, std::string>) return FieldKind::String;
      else if constexpr (std::is_same_v<M, std::vector<GameObject*>>) return FieldKind::ObjectList;
      else if constexpr (std::is_same_v<M, std::vector<Sprite>>) return FieldKind::SpriteList;
      else if constexpr (std::is_same_v<M, std::vector<AudioClip>>) return FieldKind::ClipList;
      else {
        static_assert(std::is_pointer_v<M> && std::is_base_of_v<engine::Behaviour, std::remove_pointer_t<M>>,
                      "unsupported scene field type");
        behaviourTypeId = typeid(std::remove_pointer_t<M>).name();
        return FieldKind::Behaviour;
      }
    }

    template <class M>
    static void Assign(M& out, const FieldValue& v) {
      if constexpr (std::is_same_v<M, GameObject*>) out = v.object;
      else if constexpr (std::is_same_v<M, Sprite>) out = v.sprite;
      else if constexpr (std::is_same_v<M, AudioClip>) out = v.clip;
      else if constexpr (std::is_same_v<M, AudioSource*>) out = v.source;
      else if constexpr (std::is_same_v<M, int>) out = v.scalar.get<int>();
      else if constexpr (std::is_same_v<M, float>) out = v.scalar.get<float>();
      else if constexpr (std::is_same_v<M, bool>) out = v.scalar.get<bool>();
      else if constexpr (std::is_same_v<M, std::string>) out = v.scalar.get<std::string>();
      else if constexpr (std::is_same_v<M, std::vector<GameObject*>>) out = v.objects;
      else if constexpr (std::is_same_v<M, std::vector<Sprite>>) out = v.sprites;
      else if constexpr (std::is_same_v<M, std::vector<AudioClip>>) out = v.clips;
      else out = static_cast<M>(v.behaviour);
    }

    BehaviourType& type_;
  };

  // Registers (or re-opens) the behaviour type T under `name`.
  template <class T>
  static Builder<T> Register(const std::string& name) {
    BehaviourType& type = Types()[name];
    type.name = name;
    type.create = [] { return std::unique_ptr<Behaviour>(new T()); };
    type.copy = [](const Behaviour& b) { return std::unique_ptr<Behaviour>(new T(static_cast<const T&>(b))); };
    Names()[typeid(T).name()] = name;
    return Builder<T>(type);
  }

  template <class T>
  static std::string NameOf() {
    auto it = Names().find(typeid(T).name());
    return it == Names().end() ? std::string() : it->second;
  }

  static const BehaviourType* Find(const std::string& name);
  // Creates a behaviour of a registered type (nullptr when unknown).
  static std::unique_ptr<Behaviour> Create(const std::string& name);
  static std::unique_ptr<Behaviour> Copy(const Behaviour& behaviour);

  // A run-time click action that calls a registered handler of `owner`, labelled as
  // a binding would be ("StartManager.ClickMissionComplete(3)"). Throws
  // std::logic_error when the handler or its arguments do not match the registry.
  static Button::Action Bind(Behaviour* owner, const std::string& handler, std::vector<Arg> args = {});

 private:
  static std::map<std::string, BehaviourType>& Types();
  static std::map<std::string, std::string>& Names();
};

}  // namespace engine

// Registers a behaviour type from the bottom of its own file (see the top of this
// file); the function it defines is MotmotRegister<Type>().
#define MOTMOT_REGISTER(Type) void MotmotRegister##Type()
