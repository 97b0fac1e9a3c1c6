// The gallery scene's controller: a living example of every component and tween
// kind, used by the engine's own tests and the driver tests.
#pragma once
#include <string>

#include "engine/Behaviour.h"
#include "engine/Tween.h"

class GalleryManager : public engine::Behaviour {
 public:
  engine::GameObject* txtCounter = nullptr;
  engine::GameObject* txtMessage = nullptr;
  engine::GameObject* imgMover = nullptr;
  engine::GameObject* imgRadial = nullptr;
  engine::GameObject* panelList = nullptr;
  engine::GameObject* rowPrefab = nullptr;
  engine::GameObject* _rowPrefab = nullptr;
  int rows = 4;

  void Awake() override;
  void Start() override;
  void Update() override;

  void Increment();
  void Say(std::string message);
  void PlayTweens();
  void AddRow();
  int clicks = 0;
  int seconds = 0;

 private:
  engine::Routine CountSeconds();
  void ShowCounter();
  engine::Sequence seqShow = engine::Sequence::None();
};
