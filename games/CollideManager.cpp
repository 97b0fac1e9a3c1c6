// The falling-words end zone (see CollideManager.h).
#include "games/CollideManager.h"

#include "engine/Object.h"
#include "engine/Registry.h"
#include "engine/Scene.h"
#include "games/GameFallManager.h"

// Ends the falling-words game when anything enters this trigger; with no manager set or found, the
// entry is ignored.
void CollideManager::Awake() {
  if (!gameFallManager && gameObject()->scene()) gameFallManager = gameObject()->scene()->FindBehaviourOfType<GameFallManager>();
}

void CollideManager::OnTriggerEnter2D(engine::GameObject* /*other*/) {
  // Both pictures may arrive; GameOver ignores reports once the turn is closed.
  if (gameFallManager) gameFallManager->GameOver();
}

MOTMOT_REGISTER(CollideManager) {
  engine::Registry::Register<CollideManager>("CollideManager").Field("gameFallManager", &CollideManager::gameFallManager);
}
