// The end zone of the falling-words track: a trigger collider that tells the
// game when a running picture reaches it.
#pragma once
#include "engine/Behaviour.h"

class GameFallManager;

class CollideManager : public engine::Behaviour {
 public:
  // The scene's game controller; found in the scene when the scene data leaves it unset.
  GameFallManager* gameFallManager = nullptr;

  void Awake() override;
  void OnTriggerEnter2D(engine::GameObject* other) override;
};
