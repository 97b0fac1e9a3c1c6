// The prizes screen (see PrizesManager.h).
#include "shell/PrizesManager.h"

#include "core/GlobalsManager.h"
#include "core/UsageAnalytics.h"
#include "core/Wallet.h"
#include "engine/Registry.h"
#include "engine/Services.h"

namespace {
constexpr float kPunchSeconds = 0.1f;
constexpr float kCheckDelaySeconds = 5;
constexpr engine::Vec3 kPunch{0.1f, 0.1f, 0};
}  // namespace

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
  for (engine::GameObject* check : {checkYoutube, checkInstagram, checkFacebook, checkTwitter}) check->SetActive(false);
  for (const Prize& prize : {Youtube(), Twitter(), Facebook(), Instagram()}) ShowClaimState(prize);
}

void PrizesManager::ShowClaimState(const Prize& prize) {
  const bool open = prize.claimKey.Read() == 0;
  prize.button->GetComponent<engine::Button>()->interactable = open;
  if (!open) prize.check->SetActive(true);
}

void PrizesManager::OpenYoutube() { Claim(Youtube()); }
void PrizesManager::OpenInstagram() { Claim(Instagram()); }
void PrizesManager::OpenFacebook() { Claim(Facebook()); }
void PrizesManager::OpenTwitter() { Claim(Twitter()); }

// The claim key and the new balance are written in the same frame, so they are
// committed together: a claim is stored with its coins or not at all. A prize
// already taken pays nothing again.
void PrizesManager::Claim(const Prize& prize) {
  if (prize.claimKey.Read() != 0) return;
  UsageAnalytics::LogAction("openedPrize", prize.network, 1);
  engine::PlatformServices().OpenURL(prize.address);
  prize.claimKey.Write(1);
  prize.button->GetComponent<engine::Button>()->interactable = false;
  Wallet::AddCoins(prize.coins);
  GlobalsManager::countPrizes -= 1;
  GlobalsManager::prefsCountPrizes.Write(GlobalsManager::countPrizes);
  CompletePrize(prize.check);
}

void PrizesManager::CompletePrize(engine::GameObject* obj, const std::string& /*message*/) {
  seqMessage = engine::Sequence()
                   .Append(engine::Tweens::PunchScale(panelInfo, kPunch, kPunchSeconds, 1, 0.1f))
                   .AppendInterval(kCheckDelaySeconds)
                   .OnComplete([obj] { obj->SetActive(true); })
                   .SetAutoKill(false);
}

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
