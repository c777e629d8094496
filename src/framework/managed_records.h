#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace nolu::framework {

/// Long-lived records shared by commands, menus and threads, one per type.
/// The first record managed for a type stays; later ones are dropped.
class ManagedRecords {
 public:
  /// Returns false (and drops `record`) when a record of that type is already managed.
  template <typename T>
  bool manage(std::shared_ptr<T> record) {
    std::lock_guard lock(mutex_);
    return records_.try_emplace(std::type_index(typeid(T)), std::move(record)).second;
  }

  /// The managed record of type T, or null when none was managed.
  template <typename T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(find(std::type_index(typeid(T))));
  }

  /// The managed record of that type, untyped, or null when none was managed.
  std::shared_ptr<void> find(std::type_index type) const {
    std::lock_guard lock(mutex_);
    auto found = records_.find(type);
    return found == records_.end() ? nullptr : found->second;
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> records_;
};

}  // namespace nolu::framework
