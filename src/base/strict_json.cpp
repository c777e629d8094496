#include "base/strict_json.h"

#include <limits>
#include <type_traits>
#include <vector>

namespace nolu::strict_json {
namespace {

Error at(std::string message, const Path& path) {
  if (!path.empty()) message += " at `" + path.text() + "`";
  return Error{std::move(message)};
}

std::string quoted_list(const std::vector<std::string_view>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += '`';
    out += names[i];
    out += '`';
  }
  return out;
}

// Builds the value like nlohmann's DOM parser, but stops at a key that its
// object already holds and keeps the path for that error.
class StrictBuilder {
 public:
  using number_integer_t = Value::number_integer_t;
  using number_unsigned_t = Value::number_unsigned_t;
  using number_float_t = Value::number_float_t;
  using string_t = Value::string_t;
  using binary_t = Value::binary_t;

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(number_integer_t v) { return put(v); }
  bool number_unsigned(number_unsigned_t v) { return put(v); }
  bool number_float(number_float_t v, const string_t&) { return put(v); }
  bool string(string_t& v) { return put(std::move(v)); }
  bool binary(binary_t& v) { return put(Value::binary(std::move(v))); }

  bool start_object(std::size_t) {
    if (too_deep()) return false;
    Value* v = place(Value::object());
    stack_.push_back(Level{v, {}, 0});
    return true;
  }
  bool key(string_t& k) {
    Level& level = stack_.back();
    if (level.value->contains(k)) {
      error_ = "duplicate field `" + k + "`" + location_suffix();
      return false;
    }
    level.key = std::move(k);
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    after_value();
    return true;
  }
  bool start_array(std::size_t) {
    if (too_deep()) return false;
    Value* v = place(Value::array());
    stack_.push_back(Level{v, {}, 0});
    return true;
  }
  bool end_array() {
    stack_.pop_back();
    after_value();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    // Drop nlohmann's "[json.exception.parse_error.101] " tag: the page sees plain text.
    std::string text = ex.what();
    if (auto close = text.find("] "); text.rfind("[json.exception.", 0) == 0 && close != std::string::npos) {
      text.erase(0, close + 2);
    }
    error_ = std::move(text);
    return false;
  }

  Value root;
  std::string error_;

 private:
  struct Level {
    Value* value;
    std::string key;
    std::size_t next_index;
  };

  bool too_deep() {
    if (stack_.size() < kMaxNesting) return false;
    error_ = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
    return true;
  }

  Value* place(Value v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Level& level = stack_.back();
    if (level.value->is_object()) return &((*level.value)[level.key] = std::move(v));
    level.value->push_back(std::move(v));
    return &level.value->back();
  }
  bool put(Value v) {
    place(std::move(v));
    after_value();
    return true;
  }
  void after_value() {
    if (!stack_.empty() && stack_.back().value->is_array()) ++stack_.back().next_index;
  }
  std::string location_suffix() const {
    // The path of the object that holds the duplicate.
    std::string path;
    for (std::size_t i = 0; i + 1 < stack_.size(); ++i) {
      const Level& level = stack_[i];
      if (level.value->is_object()) {
        if (!path.empty()) path += '.';
        path += level.key;
      } else {
        path += '[' + std::to_string(level.next_index) + ']';
      }
    }
    return path.empty() ? std::string() : " at `" + path + "`";
  }

  std::vector<Level> stack_;
};

template <class T>
Result<T> read_unsigned(const Value& value, const Path& path, std::string_view kind) {
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if constexpr (!std::is_same_v<T, std::uint64_t>) {
      if (v > std::numeric_limits<T>::max()) return value_error(value, kind, path);
    }
    return static_cast<T>(v);
  }
  if (value.is_number_integer()) {  // signed storage: negative literals, or values built in code
    auto v = value.get<std::int64_t>();
    if (v < 0 || static_cast<std::uint64_t>(v) > std::uint64_t{std::numeric_limits<T>::max()}) {
      return value_error(value, kind, path);
    }
    return static_cast<T>(v);
  }
  return type_error(value, kind, path);
}

template <class T>
Result<T> read_signed(const Value& value, const Path& path, std::string_view kind) {
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return value_error(value, kind, path);
    return static_cast<T>(v);
  }
  if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    if constexpr (!std::is_same_v<T, std::int64_t>) {
      if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
        return value_error(value, kind, path);
      }
    }
    return static_cast<T>(v);
  }
  return type_error(value, kind, path);
}

}  // namespace

Result<Value> parse(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return Error{"byte-order mark not allowed"};
  // nlohmann's lexer takes a NUL byte for the end of the text and would ignore whatever follows it;
  // JSON has none outside a string, and none unescaped inside one.
  if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
    return Error{"syntax error: a NUL byte at byte " + std::to_string(nul + 1)};
  StrictBuilder builder;
  if (!Value::sax_parse(text.begin(), text.end(), &builder)) return Error{builder.error_};
  return std::move(builder.root);
}

std::string Path::text() const {
  if (kind_ == Kind::root) return {};
  std::string head = parent_->text();
  if (kind_ == Kind::index) return head + '[' + std::to_string(index_) + ']';
  if (!head.empty()) head += '.';
  head += key_;
  return head;
}

std::string describe(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Value::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Value::value_t::string:
      return "string " + value.dump(-1, ' ', false, Value::error_handler_t::replace);
    case Value::value_t::object:
      return "map";
    case Value::value_t::array:
      return "sequence";
    case Value::value_t::binary:
      return "byte array";
    case Value::value_t::discarded:
      break;
  }
  return "discarded value";
}

Error type_error(const Value& found, std::string_view expected, const Path& path) {
  return at("invalid type: " + describe(found) + ", expected " + std::string(expected), path);
}

Error value_error(const Value& found, std::string_view expected, const Path& path) {
  return at("invalid value: " + describe(found) + ", expected " + std::string(expected), path);
}

Error missing_field(std::string_view key, const Path& path) {
  return at("missing field `" + std::string(key) + "`", path);
}

Error unknown_field(std::string_view key, const std::vector<std::string_view>& expected, const Path& path) {
  return at("unknown field `" + std::string(key) + "`, expected one of " + quoted_list(expected), path);
}

Error unknown_variant(std::string_view text, const std::vector<std::string_view>& expected,
                      const Path& path) {
  return at("unknown variant `" + std::string(text) + "`, expected one of " + quoted_list(expected), path);
}

Error too_few_elements(std::size_t found, std::string_view record, std::size_t fields, const Path& path) {
  return at("invalid length " + std::to_string(found) + ", expected struct " + std::string(record) +
                " with " + std::to_string(fields) + (fields == 1 ? " element" : " elements"),
            path);
}

Error too_many_elements(std::size_t found, const Path& path) {
  return at("invalid length " + std::to_string(found) + ", expected fewer elements in array", path);
}

Result<std::uint8_t> read_u8(const Value& v, const Path& p) {
  return read_unsigned<std::uint8_t>(v, p, "u8");
}
Result<std::uint16_t> read_u16(const Value& v, const Path& p) {
  return read_unsigned<std::uint16_t>(v, p, "u16");
}
Result<std::uint32_t> read_u32(const Value& v, const Path& p) {
  return read_unsigned<std::uint32_t>(v, p, "u32");
}
Result<std::uint64_t> read_u64(const Value& v, const Path& p) {
  return read_unsigned<std::uint64_t>(v, p, "u64");
}
Result<std::int32_t> read_i32(const Value& v, const Path& p) {
  return read_signed<std::int32_t>(v, p, "i32");
}
Result<std::int64_t> read_i64(const Value& v, const Path& p) {
  return read_signed<std::int64_t>(v, p, "i64");
}

Result<double> read_f64(const Value& value, const Path& path) {
  if (value.is_number_float()) return value.get<double>();
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  return type_error(value, "f64", path);
}

Result<bool> read_bool(const Value& value, const Path& path) {
  if (value.is_boolean()) return value.get<bool>();
  return type_error(value, "a boolean", path);
}

Result<std::string> read_string(const Value& value, const Path& path) {
  if (value.is_string()) return value.get<std::string>();
  return type_error(value, "a string", path);
}

Result<std::map<std::string, std::string>> Reader<std::map<std::string, std::string>>::read(
    const Value& value, const Path& path) {
  if (!value.is_object()) return type_error(value, "a map", path);
  std::map<std::string, std::string> out;
  for (const auto& [key, element] : value.items()) {
    auto text = read_string(element, Path(path, key));
    if (!text) return Error{text.error()};
    out.emplace(key, std::move(text).value());
  }
  return out;
}

namespace detail {

std::string record_kind(std::string_view name) { return "struct " + std::string(name); }

std::size_t minimum_array_length(const std::vector<Presence>& presences) {
  std::size_t minimum = 0;
  for (std::size_t i = 0; i < presences.size(); ++i) {
    if (presences[i] == Presence::required || presences[i] == Presence::optional) minimum = i + 1;
  }
  return minimum;
}

}  // namespace detail

}  // namespace nolu::strict_json
