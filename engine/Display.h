// Drawing the active scene to a picture file, for the script driver's screenshot
// command. The SDL backend installs its offscreen renderer here.
#pragma once
#include <memory>
#include <string>

namespace engine {

class Scene;

class Display {
 public:
  virtual ~Display() = default;
  // Renders `scene` at width × height pixels (the canvas scaled to fit, with
  // letterbox) into a PNG file. Returns "" on success, else one line saying why.
  virtual std::string Screenshot(Scene& scene, const std::string& file, int width, int height) = 0;
};

// The installed display, or nullptr when none is.
Display* GetDisplay();
void SetDisplay(std::unique_ptr<Display> display);

}  // namespace engine
