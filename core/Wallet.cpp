// The player's points and coins (see Wallet.h).
#include "core/Wallet.h"

#include <algorithm>
#include <limits>

#include "core/GlobalsManager.h"

namespace {

// The missions that follow the points total, told the new total in this order.
constexpr int kPointMissions[] = {2, 4, 8, 13};

// Callers add in long long, so the clamp sees the real sum before it is narrowed: 2147483647 + 5
// stays 2147483647, and 3 - 10 becomes 0.
int Bounded(long long value) {
  return static_cast<int>(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
}

void StoreCoins(int coins) {
  GlobalsManager::totalCoins = coins;
  GlobalsManager::prefsTotalCoins.Write(coins);
}

void StorePoints(int points) {
  GlobalsManager::points = points;
  GlobalsManager::prefsPoints.Write(points);
}

// Reads a ledger key, storing 0 over a negative figure.
int ReadMended(const IntPref& key) {
  // The raw figure is tested before it is mended, so the store is rewritten only when it held a
  // negative.
  const int stored = key.Read();
  if (stored < 0) key.Write(0);
  return Wallet::Readable(stored);
}

}  // namespace

void Wallet::ReadStored() {
  GlobalsManager::points = ReadMended(GlobalsManager::prefsPoints);
  GlobalsManager::totalCoins = ReadMended(GlobalsManager::prefsTotalCoins);
}

int Wallet::StoredCoins() { return Readable(GlobalsManager::prefsTotalCoins.Read()); }

void Wallet::AddPoints(long long gain) {
  StorePoints(Bounded(static_cast<long long>(GlobalsManager::points) + gain));
  // The missions get the new bounded total, not the gain, so this must follow StorePoints.
  for (int missionID : kPointMissions) GlobalsManager::ProcessMissionValue(missionID, GlobalsManager::points);
}

void Wallet::AddCoins(long long coins) {
  StoreCoins(Bounded(static_cast<long long>(GlobalsManager::totalCoins) + coins));
}

void Wallet::SetCoins(int coins) { StoreCoins(Bounded(coins)); }

// Without the test for a negative price, Pay(-5) would succeed and add 5 coins. With it, the
// subtraction in Pay cannot leave the range from 0 to the balance.
bool Wallet::CanPay(int price) { return price >= 0 && GlobalsManager::totalCoins >= price; }

bool Wallet::Pay(int price) {
  if (!CanPay(price)) return false;
  StoreCoins(GlobalsManager::totalCoins - price);
  return true;
}
