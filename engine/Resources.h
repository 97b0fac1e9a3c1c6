// Resources by path without extension ("words/images/3"), found under one resource
// root. A path that would leave the root (absolute, "..", backslashes, NUL) is
// refused. A missing resource gives an empty sprite or a silent clip, never an error.
// Folders can be mounted under a prefix of the resource paths: a path the root does
// not have is then looked for in them ("words/images/2001" in a downloaded
// category's folder mounted at "words" is <folder>/images/2001.png).
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// A picture, identified by its resource path and the file that holds it.
struct Sprite {
  std::string path;  // resource path as asked for ("ui/panel"); empty = no sprite
  std::string file;  // file found under the root; empty when missing
  bool empty() const { return file.empty(); }
  bool operator==(const Sprite&) const = default;
};

// A sound clip, identified the same way.
struct AudioClip {
  std::string path;
  std::string file;
  bool empty() const { return file.empty(); }
  bool operator==(const AudioClip&) const = default;
};

namespace Resources {
void SetRoot(const std::filesystem::path& root);
const std::filesystem::path& Root();
// True when `path` is a relative resource path that stays inside the root.
bool IsSafePath(const std::string& path);
// The file for `path` with one of the known extensions, if present.
std::optional<std::filesystem::path> Find(const std::string& path);
Sprite LoadSprite(const std::string& path);
// Adds `folder` as a place for the paths under `prefix` (once per pair); the root
// still comes first. Unmount removes every mount of the folder.
void Mount(const std::string& prefix, const std::filesystem::path& folder);
void Unmount(const std::filesystem::path& folder);
void UnmountAll();
AudioClip LoadClip(const std::string& path);

// Where the root's files arrive when first asked for (the page fetches them from
// its server): `arriving(file)` says whether `file` is one that will arrive, and
// starts fetching it. Such a file is found before it is there; its picture is drawn
// and its clip played once it has come.
void SetArrivingFiles(std::function<bool(const std::filesystem::path& file)> arriving);
// True when `file` is not there yet but will arrive.
bool WillArrive(const std::filesystem::path& file);
}  // namespace Resources

}  // namespace engine
