// The player's two ledgers, points and coins, with one owner: every change goes
// through here and is stored the moment it is made. A sum stays within 0 and the
// largest int instead of wrapping round, and a payment the balance cannot cover
// is refused, so no path leaves a negative or wrapped figure.
#pragma once

class Wallet {
 public:
  Wallet() = delete;

  // Both figures from the store; a negative stored figure (an older release could
  // leave one) reads as 0 and is stored again as 0.
  static void ReadStored();
  // The coin balance as stored, read the same way (for work done before the start
  // screen has read the store).
  static int StoredCoins();

  // Adds points and tells the point missions the new total, wherever points are won.
  static void AddPoints(long long gain);
  static void AddCoins(long long coins);
  // Sets the balance (the version marker's first coins).
  static void SetCoins(int coins);
  // True when the balance covers `price`.
  static bool CanPay(int price);
  // Takes `price` from the balance; false, changing nothing, when it does not cover it.
  static bool Pay(int price);

  // A stored figure as the game reads it: negatives as 0.
  static int Readable(int stored) { return stored < 0 ? 0 : stored; }
};
