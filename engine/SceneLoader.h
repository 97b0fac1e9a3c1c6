// Builds a Scene from its JSON file and checks it: every binding, field, sprite,
// clip and template reference must resolve, or the load fails with one line that
// names the scene file and the object.
//
// File shape:
//   { "scene": "learn",
//     "controller": { "type": "LearnManager", "fields": { "soundManager": "sound" } },
//     "objects": [ OBJECT, ... ],
//     "templates": [ OBJECT, ... ] }
// OBJECT:
//   { "name": "btnNext", "tag": "letter", "active": true,
//     "anchor": "center" | "stretch" | "top-left" | "top" | "top-right" | "left" | "right" |
//               "bottom-left" | "bottom" | "bottom-right" | "top-stretch" | "middle-stretch" |
//               "bottom-stretch" | "left-stretch" | "center-stretch" | "right-stretch",
//     "anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//     "pos": [x, y], "size": [w, h], "scale": [x, y] or [x, y, z],
//     "mirror": true,                   (false: on a right-to-left screen the object is placed mirrored
//                                        but its children keep their places on it, as on a picture)
//     "like": "templateName" | "parts/partName",
//                                        (start from a copy of a template of this file or of the
//                                         part scenes/parts/partName.json; the object's own keys
//                                         override it: component keys one by one, children of the
//                                         same name merged, other children added)
//     "image": { "sprite": "ui/panel", "mirroredSprite": "ui/icon-prev" (drawn on a right-to-left screen),
//                "color": "#RRGGBB" or "#RRGGBBAA", "type": "simple|sliced|filled",
//                "border": 64, "fillCenter": true, "fill": 1.0, "preserveAspect": false, "enabled": true,
//                "raycast": true },
//     "text": { "text": "Hi\nthere", "size": 48, "color": "#243B53", "align": "center" | "left" | "right" |
//               "top-left" | "top" | "top-right" | "bottom-left" | "bottom" | "bottom-right",
//               "wrap": true, "bold": false, "translate": true },
//                                       (an English interface text, translated when the scene becomes active;
//                                        false for French words, codes and names)
//     "button": { "onClick": ["LearnManager.ShowNextWord()", "Controller.BackButton()"],
//                 ("Controller" is the scene's own controller, for parts shared by scenes)
//                 "interactable": true, "colors": { "normal": "#FFFFFF", "highlighted": "#EEEEEE",
//                 "pressed": "#CCCCCC", "disabled": "#CCCCCC80" },
//                 "keys": ["right", "n"],     (keys that press it from anywhere; see KeyFocus)
//                 "focus": true },            (a panel's main button: takes the focus when it appears)
//     "scroll": { "content": "panelList", "horizontal": true, "vertical": false },
//     "collider": { "trigger": true },
//     "behaviours": [ { "type": "SoundManager", "fields": { ... } } ],
//     "children": [ OBJECT, ... ] }
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Scene.h"

namespace engine {

struct SceneLoadResult {
  std::unique_ptr<Scene> scene;
  std::string error;  // one line; empty on success
};

SceneLoadResult LoadSceneFile(const std::filesystem::path& file);
// `label` names the source in error lines (normally the file path); parts named by
// "like": "parts/NAME" are read from `partsDir`.
SceneLoadResult LoadSceneJson(const nlohmann::json& doc, const std::string& label,
                              const std::filesystem::path& partsDir = "scenes/parts");

// "#RRGGBB" / "#RRGGBBAA" → colour; nullopt when malformed.
std::optional<Color> ParseColor(const std::string& text);

}  // namespace engine
