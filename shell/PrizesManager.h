// The prizes screen "prizes": four network buttons; touching one opens the maker's
// account page and, once it was opened, pays its coins once per installation,
// counts the prize off and shows its check mark when the claim animation ends (at
// once on a later visit). A page that cannot be opened pays nothing.
#pragma once
#include <memory>
#include <string>

#include "core/PrefKey.h"
#include "core/Screen.h"
#include "engine/Tween.h"

class PrizesManager : public Screen {
 public:
  engine::GameObject* btnYoutube = nullptr;
  engine::GameObject* btnInstagram = nullptr;
  engine::GameObject* btnFacebook = nullptr;
  engine::GameObject* btnTwitter = nullptr;
  engine::GameObject* checkYoutube = nullptr;
  engine::GameObject* checkInstagram = nullptr;
  engine::GameObject* checkFacebook = nullptr;
  engine::GameObject* checkTwitter = nullptr;
  engine::GameObject* panelInfo = nullptr;
  engine::Sequence seqMessage = engine::Sequence::None();
  engine::GameObject* txtMessage = nullptr;

  void OpenYoutube();
  void OpenInstagram();
  void OpenFacebook();
  void OpenTwitter();
  // Starts the claim animation, which ends by showing the check mark `obj`.
  void CompletePrize(engine::GameObject* obj, const std::string& message = "");

 protected:
  std::string ScreenEvent() const override { return "scenePrizes"; }
  void OpenScreen() override;

 private:
  // One network: its claim key, coins, analytics name, account page and objects.
  struct Prize {
    const IntPref& claimKey;
    int coins;
    const char* network;
    const std::string& address;
    engine::GameObject* button;
    engine::GameObject* check;
  };
  Prize Youtube() const;
  Prize Instagram() const;
  Prize Facebook() const;
  Prize Twitter() const;
  static void ShowClaimState(const Prize& prize);
  void Claim(const Prize& prize);
  static bool Pay(const IntPref& claimKey, int coins);
  // Lives as long as the screen: a page opened after the screen closed still pays, and shows nothing.
  std::shared_ptr<char> shown_ = std::make_shared<char>();
};
