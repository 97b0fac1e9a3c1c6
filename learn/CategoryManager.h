// Controller of the category chooser "category", opened from the start screen
// for a section: titled after the section, one tile per category that can be
// played now (the built-in one and every downloaded one), each opening the
// section's screen on it, and a tile that opens the full list with downloads.
#pragma once
#include <string>

#include "core/GlobalsManager.h"
#include "core/Screen.h"

class CategoryManager : public Screen {
 public:
  engine::GameObject* txtTitle = nullptr;
  engine::GameObject* prefabCategory = nullptr;
  engine::GameObject* panelCategories = nullptr;
  engine::GameObject* btnMoreCategories = nullptr;

  void OpenSection(int categoryID);
  // The learn or game category list of the section, where more categories are fetched.
  void OpenCategoryList();

 protected:
  std::string ScreenEvent() const override { return "sceneLearn"; }
  void OpenScreen() override;

 private:
  void AddTile(int index, const Category& category);
};
