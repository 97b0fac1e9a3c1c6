// The prizes screen (see PrizesManager.h).
#include "shell/PrizesManager.h"

#include "core/GlobalsManager.h"
#include "core/PageOpener.h"
#include "core/UsageAnalytics.h"
#include "core/Wallet.h"
#include "engine/Registry.h"

namespace {
constexpr float kPunchSeconds = 0.1f;
// Counted after the punch, so the check mark appears about 0.1 + 5 = 5.1 seconds after the claim
// is paid.
constexpr float kCheckDelaySeconds = 5;
constexpr engine::Vec3 kPunch{0.1f, 0.1f, 0};
}  // namespace

// These four builders gather what differs between the networks, so that the rest of the code
// handles a Prize alike. The claim key and address are held by reference, the objects by plain
// pointer; the Prize owns none of them.
PrizesManager::Prize PrizesManager::Youtube() const {
  return {GlobalsManager::prefsCoinsYoutube, 20, "youtube", GlobalsManager::prizeAddressYoutube, btnYoutube,
          checkYoutube};
}
PrizesManager::Prize PrizesManager::Instagram() const {
  return {GlobalsManager::prefsCoinsInstagram, 10, "instagram", GlobalsManager::prizeAddressInstagram, btnInstagram,
          checkInstagram};
}
PrizesManager::Prize PrizesManager::Facebook() const {
  return {GlobalsManager::prefsCoinsFacebook, 10, "facebook", GlobalsManager::prizeAddressFacebook, btnFacebook,
          checkFacebook};
}
PrizesManager::Prize PrizesManager::Twitter() const {
  return {GlobalsManager::prefsCoinsTwitter, 10, "twitter", GlobalsManager::prizeAddressTwitter, btnTwitter,
          checkTwitter};
}

void PrizesManager::OpenScreen() {
  // ShowClaimState can only turn a check mark on, so all four are turned off first.
  for (engine::GameObject* check : {checkYoutube, checkInstagram, checkFacebook, checkTwitter}) check->SetActive(false);
  for (const Prize& prize : {Youtube(), Twitter(), Facebook(), Instagram()}) ShowClaimState(prize);
}

// A stored 0 means the prize is still open; any other value means it was taken. Claim also uses
// this to wake the button after a page failed to open.
void PrizesManager::ShowClaimState(const Prize& prize) {
  const bool open = prize.claimKey.Read() == 0;
  prize.button->GetComponent<engine::Button>()->interactable = open;
  if (!open) prize.check->SetActive(true);
}

void PrizesManager::OpenYoutube() { Claim(Youtube()); }
void PrizesManager::OpenInstagram() { Claim(Instagram()); }
void PrizesManager::OpenFacebook() { Claim(Facebook()); }
void PrizesManager::OpenTwitter() { Claim(Twitter()); }

// The prize is paid once its page was opened; meanwhile its button rests, and a
// page that could not be opened pays nothing and leaves the button as it was.
void PrizesManager::Claim(const Prize& prize) {
  // A taken prize ends here, before anything is logged or opened.
  if (prize.claimKey.Read() != 0) return;
  UsageAnalytics::LogAction("openedPrize", prize.network, 1);
  // Done before OpenPage, so that whatever the callback decides about the button comes later and
  // stands.
  prize.button->GetComponent<engine::Button>()->interactable = false;
  // The Prize is copied into the callback because the one passed in is a temporary of the handler.
  // The weak pointer does not keep the screen alive; it only tells whether shown_, and with it the
  // screen, still exists.
  OpenPage(prize.address, [this, prize, shown = std::weak_ptr<char>(shown_)](bool opened) {
    // Payment comes before the check for the screen, so a player who has left it still gets the
    // coins. Pay is static and needs no live screen; it is not called when the page failed to
    // open.
    const bool paid = opened && Pay(prize.claimKey, prize.coins);
    // Past this line the code uses the screen and its objects, which is allowed only while shown_
    // lives.
    if (shown.expired()) return;
    // Without payment the stored key decides: still 0 wakes the button for another try, otherwise
    // the button stays off and the check mark shows.
    if (paid)
      CompletePrize(prize.check);
    else
      ShowClaimState(prize);
  });
}

// The claim key and the new balance are written in the same frame, so they are
// committed together: a claim is stored with its coins or not at all. A prize
// already taken pays nothing again (false).
bool PrizesManager::Pay(const IntPref& claimKey, int coins) {
  // Claim's own test is not enough, since the answer may come later: if the screen is left and
  // opened again meanwhile, the button is awake and a second claim can start. Whichever callback
  // comes first pays, the other stops here.
  if (claimKey.Read() != 0) return false;
  claimKey.Write(1);
  Wallet::AddCoins(coins);
  // The count in memory goes down first and is then stored, so both hold the same number.
  GlobalsManager::countPrizes -= 1;
  GlobalsManager::prefsCountPrizes.Write(GlobalsManager::countPrizes);
  return true;
}

// Punches the info panel, waits, then shows the check mark. The message is not used. The sequence
// is kept in a member, which the next claim overwrites.
void PrizesManager::CompletePrize(engine::GameObject* obj, const std::string& /*message*/) {
  seqMessage = engine::Sequence()
                   .Append(engine::Tweens::PunchScale(panelInfo, kPunch, kPunchSeconds, 1, 0.1f))
                   .AppendInterval(kCheckDelaySeconds)
                   .OnComplete([obj] { obj->SetActive(true); })
                   .SetAutoKill(false);
}

// The handler names are the strings by which the scene's buttons reach these methods; each leads
// to Claim with its own Prize.
MOTMOT_REGISTER(PrizesManager) {
  Screen::Register<PrizesManager>("PrizesManager")
      .Handler("OpenYoutube", &PrizesManager::OpenYoutube)
      .Handler("OpenInstagram", &PrizesManager::OpenInstagram)
      .Handler("OpenFacebook", &PrizesManager::OpenFacebook)
      .Handler("OpenTwitter", &PrizesManager::OpenTwitter)
      .Field("btnYoutube", &PrizesManager::btnYoutube)
      .Field("btnInstagram", &PrizesManager::btnInstagram)
      .Field("btnFacebook", &PrizesManager::btnFacebook)
      .Field("btnTwitter", &PrizesManager::btnTwitter)
      .Object("checkYoutube", &PrizesManager::checkYoutube)
      .Object("checkInstagram", &PrizesManager::checkInstagram)
      .Object("checkFacebook", &PrizesManager::checkFacebook)
      .Object("checkTwitter", &PrizesManager::checkTwitter)
      .Object("panelInfo", &PrizesManager::panelInfo)
      .Object("txtMessage", &PrizesManager::txtMessage);
}
