#include "base/resource_table.h"

#include <utility>

namespace nolu {

std::string invalid_resource_error(ResourceId rid) {
  return "The resource id " + std::to_string(rid) + " is invalid.";
}

ResourceTable::ResourceTable() : random_(std::random_device{}()) {}

ResourceId ResourceTable::add_untyped(std::type_index type, std::shared_ptr<void> record) {
  std::lock_guard lock(mutex_);
  ResourceId rid = 0;
  do {
    rid = static_cast<ResourceId>(random_());
  } while (entries_.contains(rid));
  entries_.emplace(rid, Entry{type, std::move(record)});
  return rid;
}

std::shared_ptr<void> ResourceTable::find_untyped(ResourceId rid, std::type_index type) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(rid);
  if (found == entries_.end() || found->second.type != type) return nullptr;
  return found->second.record;
}

Status ResourceTable::close(ResourceId rid) {
  std::shared_ptr<void> closed;  // released after the lock
  std::lock_guard lock(mutex_);
  auto found = entries_.find(rid);
  if (found == entries_.end()) return fail(invalid_resource_error(rid));
  closed = std::move(found->second.record);
  entries_.erase(found);
  return ok_status();
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void DocumentResources::begin_document(const std::string& label, std::uint64_t document) {
  Current previous;
  std::lock_guard lock(mutex_);
  Current& current = windows_[label];
  previous = std::move(current);
  current = Current{document, std::make_shared<ResourceTable>()};
}

void DocumentResources::end_window(const std::string& label) {
  Current previous;
  std::lock_guard lock(mutex_);
  auto found = windows_.find(label);
  if (found == windows_.end()) return;
  previous = std::move(found->second);
  windows_.erase(found);
}

void DocumentResources::clear() {
  std::map<std::string, Current> previous;
  std::lock_guard lock(mutex_);
  previous.swap(windows_);
}

std::shared_ptr<ResourceTable> DocumentResources::table(const std::string& label,
                                                        std::uint64_t document) const {
  std::lock_guard lock(mutex_);
  auto found = windows_.find(label);
  if (found == windows_.end() || found->second.document != document) return nullptr;
  return found->second.table;
}

}  // namespace nolu
