// The base of every screen controller. It runs the parts every screen shares: the
// screen event on the first frame, the back key every frame (an open card or menu
// closes first, otherwise the screen's parent scene loads), and the `LoadScene` and
// `BackButton` handlers. A screen supplies its event, its parent and the two steps
// of its own lifecycle, `OpenScreen` (first frame) and `UpdateScreen` (every frame).
//
// The helpers are the small steps every screen repeats: a label's text, a word's
// picture or whole card, a button's one run-time action, a progress bar's fill.
#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Messages.h"
#include "engine/Registry.h"

class Word;

class Screen : public engine::Behaviour {
 public:
  void Start() final;
  void Update() final;

  // Loads `sceneName` at the end of the frame (an unknown name is logged and ignored).
  void LoadScene(std::string sceneName);
  // The back button: loads the parent scene.
  virtual void BackButton();

  // Registers the type with the handlers every screen has.
  template <class T>
  static engine::Registry::Builder<T> Register(const std::string& name) {
    auto type = engine::Registry::Register<T>(name);
    type.Handler("LoadScene", static_cast<void (T::*)(std::string)>(&Screen::LoadScene))
        .Handler("BackButton", static_cast<void (T::*)()>(&Screen::BackButton));
    return type;
  }
  // The parts ShowWordCard fills, for the registrations of the screens that use it.
  inline static const std::vector<std::string> kWordCardParts{"imgWord", "txtWord", "txtGender", "txtTranslate",
                                                              "btnListen"};

 protected:
  // The analytics event of the first frame ("sceneLearn"); "" for none.
  virtual std::string ScreenEvent() const = 0;
  // Where the back key and the back button lead.
  virtual std::string ParentScene() const { return "start"; }
  // Closes what lies over the screen (a detail card, a menu); true when something closed.
  virtual bool CloseOverlay() { return false; }
  // The back key, once nothing was open over the screen.
  virtual void OnBackKey() { BackButton(); }
  virtual void OpenScreen() {}
  virtual void UpdateScreen() {}

  // Helpers.
  static void SetText(engine::GameObject* label, const std::string& text);
  // Shows the picture of word `wordID` (built-in or from its category's package);
  // the image is switched off when there is none.
  static void ShowWordPicture(engine::GameObject* image, int wordID);
  // Fills a word card (its parts imgWord, txtWord, txtGender, txtTranslate, btnListen):
  // picture, name, gender line and translation line, the picture and the listen
  // button playing the word through this screen's `PlayWord` handler.
  void ShowWordCard(engine::GameObject* card, const Word& word);
  // Gives the button exactly one run-time action: this screen's `handler` with `args`.
  void SetOnlyAction(engine::GameObject* button, const std::string& handler, std::vector<engine::Arg> args = {});
  // Replaces every click action of the button, those the scene file set too, by
  // this screen's `handler` with `args` (a button whose purpose changes at run time).
  void ReplaceActions(engine::GameObject* button, const std::string& handler, std::vector<engine::Arg> args = {});
  // Sets the bar's width to the share done / total of its track's width (0 when total is 0).
  static void FillBar(engine::GameObject* bar, const engine::GameObject* track, int done, int total);
  // "done / total".
  static std::string Ratio(int done, int total);
};
