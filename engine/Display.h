// Drawing the active scene to a picture file, for the script driver's screenshot
// command, and decoding a picture ahead of the scene that will show it. The SDL
// backend installs its offscreen renderer here, or the window's while one runs.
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
  // Starts decoding the picture `file`, which a scene to come draws over
  // width × height canvas units, so that its first frame need not wait for it.
  virtual void DecodeAhead(const std::string& /*file*/, float /*width*/, float /*height*/) {}
};

// The installed display, or nullptr when none is.
Display* GetDisplay();
void SetDisplay(std::unique_ptr<Display> display);

}  // namespace engine
