// The ledgers: sums stop at the ends of the range, a payment the balance cannot
// cover changes nothing, and every change is stored at once.
#include <limits>

#include "CoreFixture.h"
#include "core/Wallet.h"

namespace {

// Each case sets a balance, calls Wallet, then checks the result twice, in the GlobalsManager
// field and under its key in Store(), where the default of -1 keeps a missing key from passing as
// a balance of 0.
constexpr int kMax = std::numeric_limits<int>::max();

class WalletTest : public CoreTest {};

TEST_F(WalletTest, SumsStayWithinZeroAndTheLargestInt) {
  struct Case {
    const char* name;
    int start;
    long long change;
    int expected;
  };
  // The sum needs more room than an int: kMax - 5 + 10 would overflow one, and 1LL << 40 does not
  // fit in one even before it is added.
  for (const Case& c : {Case{"a plain gain", 20, 10, 30}, Case{"a gain past the top", kMax - 5, 10, kMax},
                        Case{"a change below zero", 5, -10, 0}, Case{"the largest change", 1, 1LL << 40, kMax}}) {
    SCOPED_TRACE(c.name);
    GlobalsManager::points = c.start;
    GlobalsManager::totalCoins = c.start;
    Wallet::AddPoints(c.change);
    Wallet::AddCoins(c.change);
    EXPECT_EQ(GlobalsManager::points, c.expected);
    EXPECT_EQ(GlobalsManager::totalCoins, c.expected);
    EXPECT_EQ(Store().GetInt("points", -1), c.expected);
    EXPECT_EQ(Store().GetInt("totalCoins", -1), c.expected);
  }
}

TEST_F(WalletTest, APaymentIsTakenOnlyWhenTheBalanceCoversIt) {
  struct Case {
    int balance, price;
    bool paid;
    int after;
  };
  // The price of -1 is refused although 5 covers it, since taking it would raise the balance to 6.
  for (const Case& c : {Case{10, 10, true, 0}, Case{30, 10, true, 20}, Case{9, 10, false, 9}, Case{0, 10, false, 0},
                        Case{5, -1, false, 5}}) {
    SCOPED_TRACE(c.balance);
    Wallet::SetCoins(c.balance);
    EXPECT_EQ(Wallet::CanPay(c.price), c.paid);
    EXPECT_EQ(Wallet::Pay(c.price), c.paid);
    EXPECT_EQ(GlobalsManager::totalCoins, c.after);
    EXPECT_EQ(Store().GetInt("totalCoins", -1), c.after);
  }
}

}  // namespace
