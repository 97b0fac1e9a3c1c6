// GlobalsManager's side of the cloud services: push-messaging handlers, topic
// subscriptions and the free-coins grant that a push message can carry.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/GlobalsManager.h"
#include "core/UsageAnalytics.h"
#include "core/Wallet.h"
#include "engine/Cloud.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

constexpr const char* kFreeCoinsTopic = "freecoins";
constexpr const char* kFreeCoinsKey = "freecoins";
// A grant that would leave the balance above this many coins is refused.
constexpr int kGrantCeiling = 1'000'000;

// The coins a grant message offers: a positive decimal count written with digits
// only, small enough that the balance stays at or below the ceiling. Anything
// else is no grant.
// from_chars reads no spaces, no "+" and no base prefix, whatever the locale; the
// whole text must be read, and a minus sign fails the positivity test.
std::optional<int> ParseFreeCoins(std::string_view text, int balance) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  if (static_cast<std::int64_t>(balance) + value > kGrantCeiling) return std::nullopt;
  return value;
}

// The grant is added to the balance as stored: the shared field is only filled
// from the store by the start screen, so a message handled before that (on the
// boot frames, or while the start screen has diverted to the rate dialog) would
// see 0 there.
void GrantFreeCoins(int storedBalance, int coins) {
  Wallet::SetCoins(storedBalance);
  Wallet::AddCoins(coins);
  UsageAnalytics::SetProgressProperty("totalCoins", std::to_string(GlobalsManager::totalCoins));
  GlobalsManager::UnsubscribeTopic(kFreeCoinsTopic);
  engine::LoadScene("start");
}

}  // namespace

void GlobalsManager::StartPushMessaging() {
  engine::Cloud::Push().SetHandlers(&GlobalsManager::OnTokenReceived, &GlobalsManager::OnMessageReceived);
  engine::Log("GlobalsManager: push messaging started");
}

void GlobalsManager::SubscribeTopic(const std::string& topic) {
  engine::Cloud::Push().Subscribe(topic, [](bool) {});
}

void GlobalsManager::UnsubscribeTopic(const std::string& topic) {
  engine::Cloud::Push().Unsubscribe(topic, [](bool) {});
}

void GlobalsManager::OnTokenReceived(const std::string&) {}

void GlobalsManager::OnMessageReceived(const engine::MessageData& data) {
  try {
    auto entry = data.find(kFreeCoinsKey);
    if (entry == data.end()) return;
    const int balance = Wallet::StoredCoins();
    if (balance > 0) return;
    std::optional<int> coins = ParseFreeCoins(entry->second, balance);
    if (!coins) {
      engine::Log("GlobalsManager: free-coins message ignored, not a positive coin count");
      return;
    }
    GrantFreeCoins(balance, *coins);
  } catch (...) {
    // A grant that fails part-way is dropped; the player sees nothing of it.
  }
}
