// A cache of values by key that drops the least recently used entries once the
// entries' total weight passes a limit (textures by bytes, fonts and clips by count).
// A cache used in rounds (a renderer's frames) never drops an entry the current
// round has used: a round that needs more than the limit holds what it needs, and
// the next round's additions drop the older entries first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>

namespace platform_sdl {

// Values by key; the least recently used go once the entries' total weight passes a limit.
template <class Key, class Value>
class RecentCache {
 public:
  explicit RecentCache(std::size_t limit) : limit_(limit) {}

  Value* Find(const Key& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    recent_.splice(recent_.begin(), recent_, it->second.recent);
    it->second.round = round_;
    return &it->second.value;
  }

  // Starts a round: the entries it finds or adds are kept until the next one.
  void StartRound() {
    rounds_ = true;
    ++round_;
  }

  // The value of `key` without making it the most recently used (null when absent).
  const Value* Peek(const Key& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.value;
  }
  Value* Peek(const Key& key) {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.value;
  }

  // A new limit; the least recently used entries go until the rest fit under it.
  void SetLimit(std::size_t limit) {
    limit_ = limit;
    while (OldestMayGo() && total_ > limit_) DropOldest();
  }

  // Drops every entry (before the library that frees the values shuts down).
  void Clear() {
    entries_.clear();
    recent_.clear();
    total_ = 0;
  }

  // Adds or replaces the value of `key`, as the most recently used.
  Value& Insert(const Key& key, Value value, std::size_t weight = 1) {
    if (auto old = entries_.find(key); old != entries_.end()) {
      total_ -= old->second.weight;
      recent_.erase(old->second.recent);
      entries_.erase(old);
    }
    while (OldestMayGo() && total_ + weight > limit_) DropOldest();
    recent_.push_front(key);
    total_ += weight;
    Entry& entry = entries_[key];
    entry = {std::move(value), weight, recent_.begin(), round_};
    return entry.value;
  }

 private:
  struct Entry {
    Value value;
    std::size_t weight = 0;
    typename std::list<Key>::iterator recent;
    std::uint64_t round = 0;  // the last round that used it
  };

  // Whether the least recently used entry may be dropped: the current round has not used it.
  bool OldestMayGo() const {
    return !recent_.empty() && (!rounds_ || entries_.find(recent_.back())->second.round != round_);
  }

  void DropOldest() {
    auto it = entries_.find(recent_.back());
    total_ -= it->second.weight;
    entries_.erase(it);
    recent_.pop_back();
  }

  std::map<Key, Entry> entries_;
  std::list<Key> recent_;  // most recent first
  std::size_t limit_;
  std::size_t total_ = 0;
  bool rounds_ = false;
  std::uint64_t round_ = 0;
};

}  // namespace platform_sdl
