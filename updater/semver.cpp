#include "updater/semver.h"

#include <algorithm>
#include <tuple>

namespace nolu::updater {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

std::string describe_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x21 && byte < 0x7F) return std::string("'") + c + "'";
  return "byte 0x" + std::string(1, "0123456789abcdef"[byte >> 4]) + "0123456789abcdef"[byte & 0xF];
}

class VersionReader {
 public:
  explicit VersionReader(std::string_view text) : text_(text) {}

  Result<Version> read() {
    if (text_.empty()) return Error{"empty string, expected a semantic version"};
    Version v;
    std::uint64_t* const numbers[] = {&v.major, &v.minor, &v.patch};
    static constexpr const char* kNumberNames[] = {"major", "minor", "patch"};
    for (std::size_t i = 0; i < 3; ++i) {
      if (i > 0) {
        if (Status s = expect('.', kNumberNames[i - 1]); !s) return Error{s.error()};
      }
      auto n = number(kNumberNames[i]);
      if (!n) return Error{n.error()};
      *numbers[i] = n.value();
    }
    for (auto [lead, part, list] :
         {std::tuple{'-', "pre-release", &v.pre}, std::tuple{'+', "build metadata", &v.build}}) {
      if (at_ >= text_.size() || text_[at_] != lead) continue;
      ++at_;
      // Numeric pre-release identifiers take no leading zero; build ones may.
      auto ids = identifiers(part, lead == '-');
      if (!ids) return Error{ids.error()};
      *list = std::move(ids).value();
    }
    if (at_ < text_.size()) {
      return Error{"unexpected character " + describe_char(text_[at_]) + " after the " + last_part_};
    }
    return v;
  }

 private:
  Result<std::uint64_t> number(const char* part) {
    last_part_ = std::string(part) + " version number";
    const std::size_t start = at_;
    while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
    if (at_ == start) {
      if (at_ == text_.size()) return Error{"unexpected end of input while reading the " + last_part_};
      return Error{"unexpected character " + describe_char(text_[at_]) + " while reading the " + last_part_};
    }
    const std::string_view digits = text_.substr(start, at_ - start);
    if (digits.size() > 1 && digits[0] == '0') return Error{"invalid leading zero in the " + last_part_};
    std::uint64_t value = 0;
    for (char c : digits) {
      const auto d = static_cast<std::uint64_t>(c - '0');
      if (value > (UINT64_MAX - d) / 10) return Error{"the " + last_part_ + " does not fit 64 bits"};
      value = value * 10 + d;
    }
    return value;
  }

  Status expect(char c, const char* after) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return ok_status();
    }
    const std::string part = std::string(after) + " version number";
    if (at_ == text_.size()) return Error{"unexpected end of input after the " + part};
    return Error{"unexpected character " + describe_char(text_[at_]) + " after the " + part};
  }

  Result<std::vector<std::string>> identifiers(const char* part, bool numeric_without_leading_zero) {
    last_part_ = part;
    std::vector<std::string> out;
    while (true) {
      const std::size_t start = at_;
      while (at_ < text_.size() && is_identifier_char(text_[at_])) ++at_;
      const std::string_view id = text_.substr(start, at_ - start);
      if (id.empty()) return Error{std::string("empty identifier in the ") + part};
      if (numeric_without_leading_zero && id.size() > 1 && id[0] == '0' && all_digits(id)) {
        return Error{"invalid leading zero in a numeric pre-release identifier"};
      }
      out.emplace_back(id);
      if (at_ < text_.size() && text_[at_] == '.') {
        ++at_;
        continue;
      }
      return out;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string last_part_;
};

std::string_view strip_leading_zeros(std::string_view s) {
  std::size_t i = 0;
  while (i + 1 < s.size() && s[i] == '0') ++i;
  return s.substr(i);
}

// All-digit texts of any length by numeric value.
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
  a = strip_leading_zeros(a);
  b = strip_leading_zeros(b);
  if (a.size() != b.size()) return a.size() <=> b.size();
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_pre_identifier(std::string_view a, std::string_view b) {
  const bool na = all_digits(a);
  const bool nb = all_digits(b);
  if (na && nb) return compare_numeric(a, b);
  if (na != nb) return na ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_build_identifier(std::string_view a, std::string_view b) {
  const bool na = all_digits(a);
  const bool nb = all_digits(b);
  if (na && nb) {
    if (auto by_value = compare_numeric(a, b); by_value != 0) return by_value;
    return a.size() <=> b.size();  // same value: fewer leading zeros first
  }
  if (na != nb) return na ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

template <class Compare>
std::strong_ordering compare_lists(const std::vector<std::string>& a, const std::vector<std::string>& b,
                                   Compare compare) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (auto c = compare(a[i], b[i]); c != 0) return c;
  }
  return a.size() <=> b.size();
}

}  // namespace

Result<Version> parse_version(std::string_view text) { return VersionReader(text).read(); }

std::string version_text(const Version& v) {
  std::string out = std::to_string(v.major) + '.' + std::to_string(v.minor) + '.' + std::to_string(v.patch);
  auto append = [&out](char lead, const std::vector<std::string>& ids) {
    if (ids.empty()) return;
    out += lead;
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (i > 0) out += '.';
      out += ids[i];
    }
  };
  append('-', v.pre);
  append('+', v.build);
  return out;
}

std::strong_ordering compare_versions(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release ranks above any pre-release of the same numbers.
  if (a.pre.empty() != b.pre.empty())
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (auto c = compare_lists(a.pre, b.pre, compare_pre_identifier); c != 0) return c;
  return compare_lists(a.build, b.build, compare_build_identifier);
}

}  // namespace nolu::updater
