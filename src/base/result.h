#pragma once

#include <concepts>
#include <string>
#include <utility>
#include <variant>

namespace nolu {

/// An error text, as commands answer it to the pages.
struct Error {
  std::string text;
};

/// A value or an error. Errors are values throughout the tree; exceptions are
/// kept for programming faults and the framework boundary. The error is an
/// Error text unless a module keeps a record of its own (the updater does);
/// an Error reads as its text.
template <typename T, typename E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }

  const std::string& error() const& requires std::same_as<E, Error> { return std::get<1>(state_).text; }
  const E& error() const& requires(!std::same_as<E, Error>) { return std::get<1>(state_); }
  E&& error() && requires(!std::same_as<E, Error>) { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

/// The result of an operation that yields nothing but may fail.
struct Unit {
  bool operator==(const Unit&) const = default;
};
using Status = Result<Unit>;

inline Status ok_status() { return Unit{}; }
inline Error fail(std::string text) { return Error{std::move(text)}; }

}  // namespace nolu
