#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

// The one strict JSON reader of the tree. `parse` turns text into a value and
// refuses what a lenient parser would settle silently (a byte-order mark, a key
// given twice). `read<T>` turns a value into a typed record with exact integer
// ranges; a record is described once by a RecordSpec (its fields in order)
// and can then be read in object form, array form and written back.
namespace nolu::strict_json {

using Value = nlohmann::json;
using OrderedValue = nlohmann::ordered_json;

/// How deep arrays and objects may nest in text from outside: copying,
/// comparing and writing a value recurse once per level.
inline constexpr std::size_t kMaxNesting = 128;

/// Parses one JSON value: no byte-order mark, no key twice in one object (at
/// any depth), nothing but white space after the value (not even after a NUL byte),
/// and no nesting deeper than kMaxNesting (refused before a deeper level is built).
Result<Value> parse(std::string_view text);

/// Where a value sits inside the value being read ("regions[2].memberId").
/// Links to its parent on the stack; text is built only for an error.
class Path {
 public:
  Path() = default;
  Path(const Path& parent, std::string_view key) : parent_(&parent), key_(key), kind_(Kind::key) {}
  Path(const Path& parent, std::size_t index) : parent_(&parent), index_(index), kind_(Kind::index) {}

  bool empty() const { return kind_ == Kind::root; }
  std::string text() const;

 private:
  enum class Kind { root, key, index };
  const Path* parent_ = nullptr;
  std::string_view key_;
  std::size_t index_ = 0;
  Kind kind_ = Kind::root;
};

/// A value as error texts name it: null, boolean `true`, integer `5`,
/// floating point `5.0`, string "x", map, sequence.
std::string describe(const Value& value);

/// Error texts, each followed by " at `path`" when the path is not the root.
Error type_error(const Value& found, std::string_view expected, const Path& path);
Error value_error(const Value& found, std::string_view expected, const Path& path);
Error missing_field(std::string_view key, const Path& path);
Error unknown_field(std::string_view key, const std::vector<std::string_view>& expected, const Path& path);
Error unknown_variant(std::string_view text, const std::vector<std::string_view>& expected, const Path& path);
Error too_few_elements(std::size_t found, std::string_view record, std::size_t fields, const Path& path);
Error too_many_elements(std::size_t found, const Path& path);

/// Reads a T out of a value. Specialised below for the plain kinds; a record
/// type gets its reader by declaring `record_spec(Tag<T>)` (see RecordSpec).
template <class T, class Enable = void>
struct Reader;

template <class T>
struct Tag {};

template <class T>
Result<T> read(const Value& value, const Path& path = {}) {
  return Reader<T>::read(value, path);
}

// Integer kinds: a JSON integer inside the kind's range; a number written with
// a fraction or an exponent is never an integer, whatever its value.
Result<std::uint8_t> read_u8(const Value& value, const Path& path = {});
Result<std::uint16_t> read_u16(const Value& value, const Path& path = {});
Result<std::uint32_t> read_u32(const Value& value, const Path& path = {});
Result<std::uint64_t> read_u64(const Value& value, const Path& path = {});
Result<std::int32_t> read_i32(const Value& value, const Path& path = {});
Result<std::int64_t> read_i64(const Value& value, const Path& path = {});
/// Any JSON number, integers converted to the nearest double.
Result<double> read_f64(const Value& value, const Path& path = {});
Result<bool> read_bool(const Value& value, const Path& path = {});
Result<std::string> read_string(const Value& value, const Path& path = {});

template <>
struct Reader<bool> {
  static Result<bool> read(const Value& v, const Path& p) { return read_bool(v, p); }
};
template <>
struct Reader<std::string> {
  static Result<std::string> read(const Value& v, const Path& p) { return read_string(v, p); }
};
template <>
struct Reader<double> {
  static Result<double> read(const Value& v, const Path& p) { return read_f64(v, p); }
};
template <>
struct Reader<std::uint8_t> {
  static Result<std::uint8_t> read(const Value& v, const Path& p) { return read_u8(v, p); }
};
template <>
struct Reader<std::uint16_t> {
  static Result<std::uint16_t> read(const Value& v, const Path& p) { return read_u16(v, p); }
};
template <>
struct Reader<std::uint32_t> {
  static Result<std::uint32_t> read(const Value& v, const Path& p) { return read_u32(v, p); }
};
template <>
struct Reader<std::uint64_t> {
  static Result<std::uint64_t> read(const Value& v, const Path& p) { return read_u64(v, p); }
};
template <>
struct Reader<std::int32_t> {
  static Result<std::int32_t> read(const Value& v, const Path& p) { return read_i32(v, p); }
};
template <>
struct Reader<std::int64_t> {
  static Result<std::int64_t> read(const Value& v, const Path& p) { return read_i64(v, p); }
};

/// Optional values: null reads as absent.
template <class T>
struct Reader<std::optional<T>> {
  static Result<std::optional<T>> read(const Value& v, const Path& p) {
    if (v.is_null()) return std::optional<T>{};
    auto inner = Reader<T>::read(v, p);
    if (!inner) return Error{inner.error()};
    return std::optional<T>{std::move(inner).value()};
  }
};

/// A list: a JSON array whose elements are each read as T; the first faulty
/// element stops the reading.
template <class T>
struct Reader<std::vector<T>> {
  static Result<std::vector<T>> read(const Value& v, const Path& p) {
    if (!v.is_array()) return type_error(v, "a sequence", p);
    std::vector<T> out;
    out.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      auto element = Reader<T>::read(v[i], Path(p, i));
      if (!element) return Error{element.error()};
      out.push_back(std::move(element).value());
    }
    return out;
  }
};

/// An ordered text map: a JSON object whose values are all strings, kept in
/// ascending byte order of the keys.
template <>
struct Reader<std::map<std::string, std::string>> {
  static Result<std::map<std::string, std::string>> read(const Value& v, const Path& p);
};

// ---- records ----------------------------------------------------------------

/// How a field may be missing. In the object form a missing key is an error
/// only for `required`. In the array form every position up to the last
/// `required` or `optional` field must be present (optional ones as null);
/// `defaulted` and `optional_trailing` fields may be left out at the end.
enum class Presence { required, optional, optional_trailing, defaulted };

enum class ArrayForm { accepted, refused };
enum class UnknownFields { ignore, refuse };
/// How the writer shows an absent optional field.
enum class AbsentFields { omit, write_null };

template <class Record>
struct Field {
  std::string_view key;
  Presence presence;
  Status (*read)(const Value& value, Record& record, const Path& path);
  void (*write)(const Record& record, OrderedValue& object, std::string_view key, AbsentFields absent);
};

/// A record's JSON form: its fields in declaration order and its policies.
/// Defaulted fields take the record's default member initialisers, so the
/// struct definition is the one place that states the defaults.
template <class Record>
struct RecordSpec {
  std::string_view name;
  std::vector<Field<Record>> fields;
  ArrayForm array_form = ArrayForm::accepted;
  UnknownFields unknown_fields = UnknownFields::ignore;
  AbsentFields absent_fields = AbsentFields::omit;
};

namespace detail {

template <class M>
struct MemberTraits;
template <class C, class V>
struct MemberTraits<V C::*> {
  using Owner = C;
  using Type = V;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
concept HasRecordSpec = requires {
  record_spec(Tag<T>{});
};

template <class T>
void write_value(OrderedValue& out, const T& value);

}  // namespace detail

/// Field declarations: `required<&Point::x>("x")`.
template <auto Member>
Field<typename detail::MemberTraits<decltype(Member)>::Owner> field(std::string_view key, Presence presence) {
  using Owner = typename detail::MemberTraits<decltype(Member)>::Owner;
  using Type = typename detail::MemberTraits<decltype(Member)>::Type;
  return Field<Owner>{
      key,
      presence,
      [](const Value& value, Owner& record, const Path& path) -> Status {
        auto read = Reader<Type>::read(value, path);
        if (!read) return Error{read.error()};
        record.*Member = std::move(read).value();
        return ok_status();
      },
      [](const Owner& record, OrderedValue& object, std::string_view name, AbsentFields absent) {
        const Type& member = record.*Member;
        if constexpr (detail::IsOptional<Type>::value) {
          if (!member) {
            if (absent == AbsentFields::write_null) object[std::string(name)] = nullptr;
            return;
          }
          detail::write_value(object[std::string(name)], *member);
        } else {
          detail::write_value(object[std::string(name)], member);
        }
      },
  };
}

template <auto Member>
auto required(std::string_view key) {
  return field<Member>(key, Presence::required);
}
template <auto Member>
auto optional(std::string_view key) {
  static_assert(detail::IsOptional<typename detail::MemberTraits<decltype(Member)>::Type>::value,
                "an optional field is a std::optional member");
  return field<Member>(key, Presence::optional);
}
template <auto Member>
auto optional_trailing(std::string_view key) {
  static_assert(detail::IsOptional<typename detail::MemberTraits<decltype(Member)>::Type>::value,
                "an optional field is a std::optional member");
  return field<Member>(key, Presence::optional_trailing);
}
template <auto Member>
auto defaulted(std::string_view key) {
  return field<Member>(key, Presence::defaulted);
}

namespace detail {

std::string record_kind(std::string_view name);  // "struct Name"
std::size_t minimum_array_length(const std::vector<Presence>& presences);

template <class Record>
Result<Record> read_object_form(const Value& value, const RecordSpec<Record>& spec, const Path& path) {
  Record record{};
  std::uint64_t seen = 0;
  // nlohmann's object keeps keys in ascending byte order, the order fields are taken in.
  for (const auto& [key, element] : value.items()) {
    std::size_t index = 0;
    while (index < spec.fields.size() && spec.fields[index].key != key) ++index;
    if (index == spec.fields.size()) {
      if (spec.unknown_fields == UnknownFields::ignore) continue;
      std::vector<std::string_view> keys;
      for (const auto& f : spec.fields) keys.push_back(f.key);
      return unknown_field(key, keys, path);
    }
    const Field<Record>& f = spec.fields[index];
    if (Status status = f.read(element, record, Path(path, f.key)); !status) return Error{status.error()};
    seen |= std::uint64_t{1} << index;
  }
  for (std::size_t index = 0; index < spec.fields.size(); ++index) {
    if (spec.fields[index].presence == Presence::required && !(seen & (std::uint64_t{1} << index))) {
      return missing_field(spec.fields[index].key, path);
    }
  }
  return record;
}

template <class Record>
Result<Record> read_array_form(const Value& value, const RecordSpec<Record>& spec, const Path& path) {
  std::vector<Presence> presences;
  presences.reserve(spec.fields.size());
  for (const auto& f : spec.fields) presences.push_back(f.presence);
  const std::size_t minimum = minimum_array_length(presences);
  if (value.size() < minimum) return too_few_elements(value.size(), spec.name, spec.fields.size(), path);
  if (value.size() > spec.fields.size()) return too_many_elements(value.size(), path);
  Record record{};
  for (std::size_t index = 0; index < value.size(); ++index) {
    if (Status status = spec.fields[index].read(value[index], record, Path(path, index)); !status) {
      return Error{status.error()};
    }
  }
  return record;
}

}  // namespace detail

/// Reads a record in object form (fields by key) or, when the record allows
/// it, in array form (fields by position); any other value is a type error
/// naming the record.
template <class Record>
Result<Record> read_record(const Value& value, const RecordSpec<Record>& spec, const Path& path = {}) {
  if (value.is_object()) return detail::read_object_form(value, spec, path);
  if (value.is_array() && spec.array_form == ArrayForm::accepted)
    return detail::read_array_form(value, spec, path);
  return type_error(value, detail::record_kind(spec.name), path);
}

/// Writes a record as an object with its keys in field order.
template <class Record>
OrderedValue write_record(const Record& record, const RecordSpec<Record>& spec) {
  OrderedValue object = OrderedValue::object();
  for (const auto& f : spec.fields) f.write(record, object, f.key, spec.absent_fields);
  return object;
}

template <class T>
requires detail::HasRecordSpec<T>
struct Reader<T> {
  static Result<T> read(const Value& v, const Path& p) { return read_record(v, record_spec(Tag<T>{}), p); }
};

/// The written form of any value this toolkit reads: records by their spec,
/// the plain kinds as themselves.
template <class T>
OrderedValue write(const T& value) {
  OrderedValue out;
  detail::write_value(out, value);
  return out;
}

namespace detail {

template <class T>
void write_value(OrderedValue& out, const T& value) {
  if constexpr (HasRecordSpec<T>) {
    out = write_record(value, record_spec(Tag<T>{}));
  } else if constexpr (IsOptional<T>::value) {
    if (value) {
      write_value(out, *value);
    } else {
      out = nullptr;
    }
  } else if constexpr (requires {
                         value.begin();
                         typename T::value_type;
                       } &&
                       !std::is_same_v<T, std::string> &&
                       !std::is_same_v<T, std::map<std::string, std::string>>) {
    out = OrderedValue::array();
    for (const auto& element : value) write_value(out.emplace_back(), element);
  } else if constexpr (std::is_same_v<T, std::map<std::string, std::string>>) {
    out = OrderedValue::object();
    for (const auto& [k, v] : value) out[k] = v;
  } else {
    out = value;
  }
}

}  // namespace detail

}  // namespace nolu::strict_json
