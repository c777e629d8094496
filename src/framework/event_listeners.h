#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/result.h"

namespace nolu::framework {

/// The most registrations one window's page may hold at once; the pet page,
/// the busiest, holds a few dozen.
inline constexpr std::size_t kMaxListenersPerWindow = 4096;

/// Which window listens to which event names. A listener is a page's
/// registration id; a window's whole set goes when its page loads anew.
/// Safe to use from any thread.
class EventListeners {
 public:
  /// Registers the id for the event, or moves it to that event; refused for
  /// a new id of a window that holds kMaxListenersPerWindow already.
  Status add(const std::string& label, const std::string& event, std::int64_t id);
  /// The same for a page's listen call: a refusal is thrown as
  /// std::length_error, which the command's caller answers with its text.
  void listen(const std::string& label, const std::string& event, std::int64_t id);
  void unlisten(const std::string& label, std::int64_t id);
  void forget_window(const std::string& label);

  bool is_listening(const std::string& label, const std::string& event) const;
  /// Labels of windows listening to the event, in label order.
  std::vector<std::string> listeners_of(const std::string& event) const;

 private:
  // A window's registrations and, for the lookups every emitted event makes,
  // how many of them name each event.
  struct WindowListeners {
    std::map<std::int64_t, std::string> events;              // id -> event
    std::map<std::string, std::size_t, std::less<>> counts;  // event -> registrations
  };

  mutable std::mutex mutex_;
  std::map<std::string, WindowListeners, std::less<>> by_window_;  // label -> listeners
};

}  // namespace nolu::framework
