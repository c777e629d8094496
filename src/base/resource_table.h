#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "base/result.h"

// Native records that a page names by id (an update found by a check, say).
// Ids mean something only to the document that received them: a reloaded page
// or another window cannot reach them.
namespace nolu {

using ResourceId = std::uint32_t;

/// The document a call came from: its window and its generation there.
struct CallingDocument {
  std::string window_label;
  std::uint64_t document = 0;
};

/// "The resource id <rid> is invalid."
std::string invalid_resource_error(ResourceId rid);

/// The resources of one document: shared records of any type under random ids
/// not in use. Each operation takes the lock for itself alone.
class ResourceTable {
 public:
  ResourceTable();

  /// Keeps the record under a fresh id and returns it.
  template <class T>
  ResourceId add(std::shared_ptr<T> record) {
    return add_untyped(std::type_index(typeid(T)), std::move(record));
  }

  /// The record under `rid` when it is a T; an unknown id or a record of
  /// another type is an invalid id.
  template <class T>
  Result<std::shared_ptr<T>> get(ResourceId rid) const {
    auto found = find_untyped(rid, std::type_index(typeid(T)));
    if (!found) return Error{invalid_resource_error(rid)};
    return std::static_pointer_cast<T>(std::move(found));
  }

  /// Drops the record under `rid`; an unknown id is an invalid id.
  Status close(ResourceId rid);

  std::size_t size() const;

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> record;
  };

  ResourceId add_untyped(std::type_index type, std::shared_ptr<void> record);
  std::shared_ptr<void> find_untyped(ResourceId rid, std::type_index type) const;

  mutable std::mutex mutex_;
  std::unordered_map<ResourceId, Entry> entries_;
  std::mt19937 random_;
};

/// The resource tables of every window's current document. A new document
/// starts empty and drops the table of the document before it; so does a
/// window that goes away.
class DocumentResources {
 public:
  void begin_document(const std::string& label, std::uint64_t document);
  void end_window(const std::string& label);
  /// Drops every table (the clean-up before the program exits).
  void clear();

  /// The table of that document; null when it is not its window's current document.
  std::shared_ptr<ResourceTable> table(const std::string& label, std::uint64_t document) const;

 private:
  struct Current {
    std::uint64_t document = 0;
    std::shared_ptr<ResourceTable> table;
  };

  mutable std::mutex mutex_;
  std::map<std::string, Current> windows_;
};

}  // namespace nolu
