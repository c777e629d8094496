#include "updater/url.h"

#include <cstdint>

#include "base/text.h"
#include "updater/url_host.h"

namespace nolu::updater {
namespace {

using url_detail::append_percent_encoded;
using url_detail::EncodeSet;

constexpr int kEof = -1;

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && s[1] == ':';
}

bool is_single_dot(std::string_view s) { return s == "." || equals_ignoring_case(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignoring_case(s, ".%2e") || equals_ignoring_case(s, "%2e.") ||
         equals_ignoring_case(s, "%2e%2e");
}

enum class State {
  scheme_start,
  scheme,
  special_authority_slashes,
  special_authority_ignore_slashes,
  path_or_authority,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

class UrlParser {
 public:
  explicit UrlParser(std::string input) : input_(std::move(input)) {}

  Result<Url> run() {
    const auto size = static_cast<std::ptrdiff_t>(input_.size());
    for (p_ = 0;; ++p_) {
      const int c = p_ < size ? static_cast<unsigned char>(input_[p_]) : kEof;
      if (Status step = run_state(c); !step) return Error{step.error()};
      if (p_ >= size) break;
    }
    return std::move(url_);
  }

 private:
  int next() const {
    return p_ + 1 < static_cast<std::ptrdiff_t>(input_.size()) ? static_cast<unsigned char>(input_[p_ + 1])
                                                               : kEof;
  }
  bool ends_authority(int c) const {
    return c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\');
  }

  Status run_state(int c) {
    switch (state_) {
      case State::scheme_start:
        if (!is_alpha(c)) return Error{"relative URL without a base"};
        buffer_ += ascii_lower(static_cast<char>(c));
        state_ = State::scheme;
        return ok_status();
      case State::scheme:
        return scheme(c);
      case State::special_authority_slashes:
        if (c == '/' && next() == '/') {
          ++p_;
        } else {
          --p_;
        }
        state_ = State::special_authority_ignore_slashes;
        return ok_status();
      case State::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state_ = State::authority;
          --p_;
        }
        return ok_status();
      case State::path_or_authority:
        if (c == '/') {
          state_ = State::authority;
        } else {
          state_ = State::path;
          --p_;
        }
        return ok_status();
      case State::authority:
        return authority(c);
      case State::host:
        return host(c);
      case State::port:
        return port(c);
      case State::file:
        url_.host = "";
        state_ = (c == '/' || c == '\\') ? State::file_slash : State::path;
        if (state_ == State::path) --p_;
        return ok_status();
      case State::file_slash:
        state_ = (c == '/' || c == '\\') ? State::file_host : State::path;
        if (state_ == State::path) --p_;
        return ok_status();
      case State::file_host:
        return file_host(c);
      case State::path_start:
        path_start(c);
        return ok_status();
      case State::path:
        path(c);
        return ok_status();
      case State::opaque_path:
        if (!start_query_or_fragment(c) && c != kEof) {
          append_percent_encoded(*url_.opaque_path, static_cast<unsigned char>(c), EncodeSet::c0_control);
        }
        return ok_status();
      case State::query:
        if (c == '#') {
          start_query_or_fragment(c);
        } else if (c != kEof) {
          append_percent_encoded(*url_.query, static_cast<unsigned char>(c),
                                 special_ ? EncodeSet::special_query : EncodeSet::query);
        }
        return ok_status();
      case State::fragment:
        if (c != kEof)
          append_percent_encoded(*url_.fragment, static_cast<unsigned char>(c), EncodeSet::fragment);
        return ok_status();
    }
    return ok_status();
  }

  Status scheme(int c) {
    if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
      buffer_ += ascii_lower(static_cast<char>(c));
      return ok_status();
    }
    if (c != ':') return Error{"relative URL without a base"};
    url_.scheme = std::move(buffer_);
    buffer_.clear();
    special_ = is_special_scheme(url_.scheme);
    if (url_.scheme == "file") {
      state_ = State::file;
    } else if (special_) {
      state_ = State::special_authority_slashes;
    } else if (next() == '/') {
      state_ = State::path_or_authority;
      ++p_;
    } else {
      url_.opaque_path = "";
      state_ = State::opaque_path;
    }
    return ok_status();
  }

  Status authority(int c) {
    if (c == '@') {
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      for (char b : buffer_) {
        if (b == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        append_percent_encoded(password_token_seen_ ? url_.password : url_.username,
                               static_cast<unsigned char>(b), EncodeSet::userinfo);
      }
      buffer_.clear();
    } else if (ends_authority(c)) {
      if (at_sign_seen_ && buffer_.empty()) return Error{"empty host"};
      p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      buffer_.clear();
      state_ = State::host;
    } else {
      buffer_ += static_cast<char>(c);
    }
    return ok_status();
  }

  Status take_host() {
    auto host = url_detail::parse_host(buffer_, !special_);
    if (!host) return Error{host.error()};
    url_.host = std::move(host).value();
    buffer_.clear();
    return ok_status();
  }

  Status host(int c) {
    if (c == ':' && !inside_brackets_) {
      if (buffer_.empty()) return Error{"empty host"};
      if (Status s = take_host(); !s) return s;
      state_ = State::port;
    } else if (ends_authority(c)) {
      --p_;
      if (special_ && buffer_.empty()) return Error{"empty host"};
      if (Status s = take_host(); !s) return s;
      state_ = State::path_start;
    } else {
      if (c == '[') inside_brackets_ = true;
      if (c == ']') inside_brackets_ = false;
      buffer_ += static_cast<char>(c);
    }
    return ok_status();
  }

  Status port(int c) {
    if (is_digit(c)) {
      buffer_ += static_cast<char>(c);
      return ok_status();
    }
    if (!ends_authority(c)) return Error{"invalid port number"};
    if (!buffer_.empty()) {
      std::uint32_t value = 0;
      for (char d : buffer_) {
        value = value * 10 + static_cast<std::uint32_t>(d - '0');
        if (value > 65535) return Error{"invalid port number"};
      }
      const auto port = static_cast<std::uint16_t>(value);
      url_.port = port == default_port(url_.scheme) ? std::nullopt : std::optional<std::uint16_t>(port);
      buffer_.clear();
    }
    state_ = State::path_start;
    --p_;
    return ok_status();
  }

  Status file_host(int c) {
    if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
      buffer_ += static_cast<char>(c);
      return ok_status();
    }
    --p_;
    if (is_windows_drive_letter(buffer_)) {
      state_ = State::path;  // the drive letter stays in the buffer as the first segment
      return ok_status();
    }
    if (!buffer_.empty()) {
      if (Status s = take_host(); !s) return s;
      if (url_.host == "localhost") url_.host = "";
    }
    state_ = State::path_start;
    return ok_status();
  }

  void path_start(int c) {
    if (special_) {
      state_ = State::path;
      if (c != '/' && c != '\\') --p_;
    } else if (!start_query_or_fragment(c) && c != kEof) {
      state_ = State::path;
      if (c != '/') --p_;
    }
  }

  void shorten_path() {
    if (url_.scheme == "file" && url_.path.size() == 1 && is_normalized_windows_drive_letter(url_.path[0]))
      return;
    if (!url_.path.empty()) url_.path.pop_back();
  }

  void path(int c) {
    const bool slash = c == '/' || (special_ && c == '\\');
    if (c != kEof && !slash && c != '?' && c != '#') {
      append_percent_encoded(buffer_, static_cast<unsigned char>(c), EncodeSet::path);
      return;
    }
    if (is_double_dot(buffer_)) {
      shorten_path();
      if (!slash) url_.path.emplace_back();
    } else if (is_single_dot(buffer_)) {
      if (!slash) url_.path.emplace_back();
    } else {
      if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
      url_.path.push_back(buffer_);
    }
    buffer_.clear();
    start_query_or_fragment(c);
  }

  // "?" starts the query and "#" the fragment; false for any other character.
  bool start_query_or_fragment(int c) {
    if (c == '?') {
      url_.query = "";
      state_ = State::query;
    } else if (c == '#') {
      url_.fragment = "";
      state_ = State::fragment;
    } else {
      return false;
    }
    return true;
  }

  std::string input_;
  std::ptrdiff_t p_ = 0;
  State state_ = State::scheme_start;
  std::string buffer_;
  bool special_ = false;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  Url url_;
};

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

Result<Url> parse_url(std::string_view text) {
  if (text.size() > UINT32_MAX) return Error{"URLs more than 4 GB are not supported"};
  // Leading and trailing C0 controls and blanks go; tabs and line breaks go everywhere.
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
  std::string input;
  input.reserve(end - begin);
  for (char c : text.substr(begin, end - begin)) {
    if (c != '\t' && c != '\n' && c != '\r') input += c;
  }
  return UrlParser(std::move(input)).run();
}

std::string url_text(const Url& url) {
  std::string out = url.scheme + ':';
  if (url.host) {
    out += "//";
    if (!url.username.empty() || !url.password.empty()) {
      out += url.username;
      if (!url.password.empty()) out += ':' + url.password;
      out += '@';
    }
    out += *url.host;
    if (url.port) out += ':' + std::to_string(*url.port);
  }
  if (url.opaque_path) {
    out += *url.opaque_path;
  } else {
    // "/." keeps a path that starts with an empty segment from reading as a host.
    if (!url.host && url.path.size() > 1 && url.path[0].empty()) out += "/.";
    for (const auto& segment : url.path) out += '/' + segment;
  }
  if (url.query) out += '?' + *url.query;
  if (url.fragment) out += '#' + *url.fragment;
  return out;
}

}  // namespace nolu::updater
