// The renderer's caches: the least recently used entries go once the weight passes
// the limit; used in rounds (frames), what the current round used stays, however
// large, and goes first in a later round.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/RecentCache.h"

namespace {

using Cache = platform_sdl::RecentCache<std::string, int>;

// Looks with Peek, which must not count as a use: the last check below expects "card" to be
// dropped in the same round in which this had just peeked at it.
std::vector<std::string> Kept(Cache& cache, const std::vector<std::string>& keys) {
  std::vector<std::string> kept;
  for (const std::string& key : keys)
    if (cache.Peek(key)) kept.push_back(key);
  return kept;
}

TEST(RecentCacheTest, WithoutRoundsTheLeastRecentlyUsedGoFirst) {
  Cache cache(10);
  cache.Insert("a", 1, 4);
  cache.Insert("b", 2, 4);
  // This use makes "b" the oldest, so adding "c" (4 + 4 + 4 = 12, over 10) drops "b" and not "a".
  cache.Find("a");
  cache.Insert("c", 3, 4);
  EXPECT_EQ(Kept(cache, {"a", "b", "c"}), (std::vector<std::string>{"a", "c"}));
  cache.Insert("big", 4, 12);
  EXPECT_EQ(Kept(cache, {"a", "c", "big"}), (std::vector<std::string>{"big"})) << "one entry past the limit alone";
}

TEST(RecentCacheTest, WhatARoundUsedStaysPastTheLimitUntilALaterRound) {
  Cache cache(10);
  cache.StartRound();
  cache.Insert("background", 1, 15);
  cache.Insert("icon", 2, 2);
  EXPECT_EQ(Kept(cache, {"background", "icon"}), (std::vector<std::string>{"background", "icon"}))
      << "a round's own additions do not drop its background";

  cache.StartRound();
  // Marks the background as used in this round; without it, the insert below could drop it. Only
  // "icon" goes, leaving 15 + 2 = 17, still over 10.
  cache.Find("background");
  cache.Insert("card", 3, 2);
  EXPECT_EQ(Kept(cache, {"background", "icon", "card"}), (std::vector<std::string>{"background", "card"}))
      << "the next round drops what it did not use, and keeps what it did";

  cache.StartRound();
  // 15 + 2 + 2 = 19 drops the background, the oldest; the 4 left fit, so "card" stays though
  // unused this round.
  cache.Insert("other", 4, 2);
  EXPECT_EQ(Kept(cache, {"background", "card", "other"}), (std::vector<std::string>{"card", "other"}))
      << "a round that no longer uses the background lets it go";
  cache.SetLimit(2);
  EXPECT_EQ(Kept(cache, {"card", "other"}), (std::vector<std::string>{"other"}))
      << "a lower limit drops only what the round did not use";
}

}  // namespace
