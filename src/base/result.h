#pragma once

#include <string>
#include <utility>
#include <variant>

namespace nolu {

/// An error text, as commands answer it to the pages.
struct Error {
  std::string text;
};

/// A value or an error text. Errors are values throughout the tree; exceptions
/// are kept for programming faults and the framework boundary.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Error error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const std::string& error() const { return std::get<1>(state_).text; }

 private:
  std::variant<T, Error> state_;
};

/// The result of an operation that yields nothing but may fail.
struct Unit {
  bool operator==(const Unit&) const = default;
};
using Status = Result<Unit>;

inline Status ok_status() { return Unit{}; }
inline Error fail(std::string text) { return Error{std::move(text)}; }

}  // namespace nolu
