// The package retriever of both category lists: starts the retrieval of a
// downloadable category, shows the waiting pop-up with the progress, and on the
// outcome goes back to the list that asked (which then offers the category, or
// still offers its download). A failure says why in the pop-up and waits for the
// player; leaving the scene (the back key) cancels a retrieval in progress.
#pragma once
#include <memory>

#include "core/Packages.h"
#include "engine/Behaviour.h"

class AssetManager : public engine::Behaviour {
 public:
  // Sender codes: the list that asked for the retrieval.
  static constexpr int kLearnCategoryList = 1;
  static constexpr int kGameCategoryList = 2;

  engine::GameObject* prefabInfo = nullptr;
  engine::GameObject* _prefabInfo = nullptr;
  int _categoryID = 0;
  int _senderScreen = 0;

  ~AssetManager() override;
  void RetrieveAssets(int categoryID, int senderScreen);
  void Continue();
  void Fail();

 private:
  void CheckStatus();
  void ShowMessage(const std::string& text);
  void ShowFailure(const std::string& reason);
  void ReturnToSender();

  std::shared_ptr<packages::Retrieval> retrieval_;
};
