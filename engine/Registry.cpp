// Behaviour registry storage, creation and run-time bound actions.
#include "engine/Registry.h"

#include <sstream>
#include <stdexcept>

namespace engine {

std::string ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::Int: return "int";
    case ArgKind::Float: return "float";
    case ArgKind::Bool: return "bool";
    case ArgKind::String: return "string";
  }
  return "?";
}

std::string FormatArgs(const std::vector<Arg>& args) {
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          // Dumping as JSON adds the quotes and escapes quotes and control characters within the
          // text.
          if constexpr (std::is_same_v<V, std::string>) out += nlohmann::json(v).dump();
          else if constexpr (std::is_same_v<V, bool>) out += v ? "true" : "false";
          else if constexpr (std::is_same_v<V, float>) {
            // A stream prints 1.5 where std::to_string would give 1.500000.
            std::ostringstream s;
            s << v;
            out += s.str();
          } else out += std::to_string(v);
        },
        args[i]);
  }
  return out;
}

// Built on first use, so registration works however early it runs. Map nodes do not move, so
// pointers from Find() and a Builder's reference survive later registrations.
std::map<std::string, BehaviourType>& Registry::Types() {
  static std::map<std::string, BehaviourType> types;
  return types;
}

std::map<std::string, std::string>& Registry::Names() {
  static std::map<std::string, std::string> names;
  return names;
}

const BehaviourType* Registry::Find(const std::string& name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : &it->second;
}

std::unique_ptr<Behaviour> Registry::Create(const std::string& name) {
  const BehaviourType* type = Find(name);
  if (!type) return nullptr;
  std::unique_ptr<Behaviour> b = type->create();
  // The registered name is stored on the object because Copy() and Bind() look its type up by it.
  b->typeName_ = name;
  return b;
}

std::unique_ptr<Behaviour> Registry::Copy(const Behaviour& behaviour) {
  const BehaviourType* type = Find(behaviour.TypeName());
  if (!type) throw std::logic_error("behaviour type not registered: " + behaviour.TypeName());
  std::unique_ptr<Behaviour> b = type->copy(behaviour);
  b->typeName_ = behaviour.TypeName();
  // The copy function duplicates the whole object, this flag included, so a copy of a started
  // behaviour must be reset.
  b->started = false;
  return b;
}

namespace {
bool ArgFits(const Arg& arg, ArgKind kind) {
  switch (kind) {
    case ArgKind::Int: return std::holds_alternative<int>(arg);
    // An int fits a float parameter because ArgAs() converts it, so 3 arrives as 3.0f. A float
    // does not fit an int parameter.
    case ArgKind::Float: return std::holds_alternative<float>(arg) || std::holds_alternative<int>(arg);
    case ArgKind::Bool: return std::holds_alternative<bool>(arg);
    case ArgKind::String: return std::holds_alternative<std::string>(arg);
  }
  return false;
}
}  // namespace

// Name, count and kinds are checked here, so a mismatch throws while binding and not at the click.
Button::Action Registry::Bind(Behaviour* owner, const std::string& handler, std::vector<Arg> args) {
  const BehaviourType* type = owner ? Find(owner->TypeName()) : nullptr;
  if (!type) throw std::logic_error("Bind: owner has no registered type");
  auto it = type->handlers.find(handler);
  if (it == type->handlers.end()) throw std::logic_error("Bind: no handler " + type->name + "." + handler);
  const HandlerInfo& info = it->second;
  if (info.params.size() != args.size()) throw std::logic_error("Bind: wrong argument count for " + handler);
  for (std::size_t i = 0; i < args.size(); ++i)
    if (!ArgFits(args[i], info.params[i])) throw std::logic_error("Bind: wrong argument kind for " + handler);
  std::string label = type->name + "." + handler + "(" + FormatArgs(args) + ")";
  auto call = info.call;
  // The action holds its own copies of the call and arguments, but only a plain pointer to the
  // owner, which must outlive it.
  return {label, [owner, call, args] { call(*owner, args); }};
}

}  // namespace engine
