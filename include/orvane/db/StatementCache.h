// Compiled statements of one connection by their engine-ready text, the most
// recently used kept when the bound is reached; and the ready text of each
// source text, so a repeated request skips the adapter too. Both engines keep
// one per connection; a statement that failed to compile is never put here.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace orv::db {

template <typename S>
class StatementCache {
 public:
  static constexpr size_t kBound = 128;

  std::shared_ptr<S> Find(const std::string& source) {
    auto ready = readyOf_.find(source);
    if (ready == readyOf_.end()) return nullptr;
    return FindReady(ready->second);
  }
  std::shared_ptr<S> FindReady(const std::string& ready) {
    auto it = byReady_.find(ready);
    if (it == byReady_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->statement;
  }
  void Put(const std::string& source, const std::string& ready, std::shared_ptr<S> statement) {
    if (readyOf_.size() >= 2 * kBound) readyOf_.clear();
    readyOf_[source] = ready;
    if (byReady_.count(ready)) return;
    order_.push_front({ready, std::move(statement)});
    byReady_[ready] = order_.begin();
    if (order_.size() > kBound) {
      byReady_.erase(order_.back().ready);
      order_.pop_back();
    }
  }
  void Clear() {
    readyOf_.clear();
    byReady_.clear();
    order_.clear();
  }
  size_t Size() const { return order_.size(); }

 private:
  struct Entry {
    std::string ready;
    std::shared_ptr<S> statement;
  };
  std::list<Entry> order_;  // most recently used first
  std::unordered_map<std::string, typename std::list<Entry>::iterator> byReady_;
  std::unordered_map<std::string, std::string> readyOf_;
};

}  // namespace orv::db
