#include "system_tools/task_xml_reader.h"

#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "lib/autostart/task_definition.h"

namespace nolu {
namespace {

constexpr std::string_view kMalformed = "The task XML is malformed";

Error malformed(std::string_view detail) {
  return fail(std::string(kMalformed) + ": " + std::string(detail));
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
         c == '-' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

void append_utf8(std::string& out, std::uint32_t point) {
  // The code point of a character reference, through the UTF-16 converter.
  std::string units;
  if (point < 0x10000) {
    units = {static_cast<char>(point & 0xff), static_cast<char>(point >> 8)};
  } else {
    const std::uint32_t rest = point - 0x10000, high = 0xd800 | (rest >> 10), low = 0xdc00 | (rest & 0x3ff);
    units = {static_cast<char>(high & 0xff), static_cast<char>(high >> 8), static_cast<char>(low & 0xff),
             static_cast<char>(low >> 8)};
  }
  out += utf8_from_utf16le(units).value_or("");
}

// Text or an attribute value with its references resolved; none for an unknown or broken reference.
std::optional<std::string> decode_references(std::string_view raw) {
  static const std::map<std::string_view, char> kNamed{
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    const std::size_t end = raw.find(';', i);
    if (end == std::string_view::npos || end - i > 12) return std::nullopt;
    const std::string_view name = raw.substr(i + 1, end - i - 1);
    if (auto found = kNamed.find(name); found != kNamed.end()) {
      out += found->second;
    } else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) return std::nullopt;
      std::uint32_t point = 0;
      for (char c : digits) {
        int digit = c >= '0' && c <= '9'          ? c - '0'
                    : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                  : -1;
        if (digit < 0) return std::nullopt;
        point = point * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
        if (point > 0x10ffff) return std::nullopt;
      }
      if (point == 0 || (point >= 0xd800 && point <= 0xdfff)) return std::nullopt;
      append_utf8(out, point);
    } else {
      return std::nullopt;
    }
    i = end;
  }
  return out;
}

// The texts of the elements without children, by their path of local names ("Task/Actions/Exec/Command"); the
// first wins.
class TaskScanner {
 public:
  explicit TaskScanner(std::string_view text) : text_(text) {}

  Result<std::map<std::string, std::string>> scan() {
    while (at_ < text_.size()) {
      if (text_[at_] == '<') {
        if (Status step = markup(); !step) return fail(step.error());
      } else {
        const std::size_t next = text_.find('<', at_);
        const std::string_view raw =
            text_.substr(at_, next == std::string_view::npos ? std::string_view::npos : next - at_);
        at_ = next == std::string_view::npos ? text_.size() : next;
        if (Status added = add_text(raw); !added) return fail(added.error());
      }
    }
    if (!open_.empty()) return malformed("the element " + open_.back().name + " is not closed");
    if (!root_seen_) return malformed("no root element");
    return leaves_;
  }

 private:
  struct Open {
    std::string name;
    std::string text;
    bool has_children = false;
  };

  Status add_text(std::string_view raw) {
    if (open_.empty()) {
      for (char c : raw) {
        if (!is_space(c)) return malformed("text outside the root element");
      }
      return ok_status();
    }
    auto decoded = decode_references(raw);
    if (!decoded) return malformed("an unknown or broken reference");
    open_.back().text += *decoded;
    return ok_status();
  }

  Status skip_past(std::string_view end, std::string_view what) {
    const std::size_t found = text_.find(end, at_);
    if (found == std::string_view::npos) return malformed(std::string(what) + " is not closed");
    at_ = found + end.size();
    return ok_status();
  }

  std::string read_name() {
    const std::size_t start = at_;
    while (at_ < text_.size() && is_name_char(text_[at_])) ++at_;
    return std::string(text_.substr(start, at_ - start));
  }

  void skip_space() {
    while (at_ < text_.size() && is_space(text_[at_])) ++at_;
  }

  static std::string local_name(const std::string& name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
  }

  std::string path_of(const std::string& name) const {
    std::string path;
    for (const Open& open : open_) path += open.name + "/";
    return path + name;
  }

  Status markup() {
    const std::string_view rest = text_.substr(at_);
    if (rest.starts_with("<!--")) return skip_past("-->", "a comment");
    if (rest.starts_with("<?")) return skip_past("?>", "a processing instruction");
    if (rest.starts_with("<![CDATA[")) {
      const std::size_t end = text_.find("]]>", at_);
      if (end == std::string_view::npos || open_.empty()) return malformed("a stray CDATA section");
      open_.back().text += text_.substr(at_ + 9, end - at_ - 9);
      at_ = end + 3;
      return ok_status();
    }
    if (rest.starts_with("<!")) return malformed("a document type declaration");
    if (rest.starts_with("</")) return close_tag();
    return open_tag();
  }

  Status close_tag() {
    at_ += 2;
    const std::string name = local_name(read_name());
    skip_space();
    if (at_ >= text_.size() || text_[at_] != '>') return malformed("a broken end tag");
    ++at_;
    if (open_.empty() || open_.back().name != name)
      return malformed("the end tag " + name + " does not match");
    finish_element();
    return ok_status();
  }

  Status open_tag() {
    ++at_;
    const std::string name = local_name(read_name());
    if (name.empty()) return malformed("a tag without a name");
    if (open_.empty() && root_seen_) return malformed("a second root element");
    for (;;) {
      skip_space();
      if (at_ >= text_.size()) return malformed("the tag " + name + " is not closed");
      if (text_[at_] == '>' || text_.substr(at_, 2) == "/>") break;
      if (read_name().empty()) return malformed("a broken attribute in " + name);
      skip_space();
      if (at_ >= text_.size() || text_[at_] != '=')
        return malformed("an attribute without a value in " + name);
      ++at_;
      skip_space();
      const char quote = at_ < text_.size() ? text_[at_] : '\0';
      if (quote != '"' && quote != '\'') return malformed("an unquoted attribute in " + name);
      const std::size_t end = text_.find(quote, at_ + 1);
      if (end == std::string_view::npos) return malformed("an attribute value is not closed");
      const std::string_view value = text_.substr(at_ + 1, end - at_ - 1);
      if (value.find('<') != std::string_view::npos || !decode_references(value))
        return malformed("a broken attribute value in " + name);
      at_ = end + 1;
    }
    if (!open_.empty()) open_.back().has_children = true;
    root_seen_ = true;
    open_.push_back({name, "", false});
    if (text_[at_] == '/') {
      at_ += 2;
      finish_element();
    } else {
      ++at_;
    }
    return ok_status();
  }

  void finish_element() {
    Open element = std::move(open_.back());
    open_.pop_back();
    if (!element.has_children) leaves_.try_emplace(path_of(element.name), std::move(element.text));
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool root_seen_ = false;
  std::vector<Open> open_;
  std::map<std::string, std::string> leaves_;
};

std::string_view trim_space(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<long> xml_duration_seconds(std::string_view text) {
  if (text.empty() || text[0] != 'P') return std::nullopt;
  long total = 0;
  bool in_time = false, any = false;
  long number = -1;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      number = (number < 0 ? 0 : number) * 10 + (c - '0');
      if (number > 100'000'000) return std::nullopt;
      continue;
    }
    if (c == 'T' && !in_time && number < 0) {
      in_time = true;
      continue;
    }
    if (number < 0) return std::nullopt;
    long unit = !in_time && c == 'D'  ? 86400
                : in_time && c == 'H' ? 3600
                : in_time && c == 'M' ? 60
                : in_time && c == 'S' ? 1
                                      : 0;
    if (unit == 0) return std::nullopt;
    // Parts repeated long enough would pass the largest count of seconds.
    if (number * unit > std::numeric_limits<long>::max() - total) return std::nullopt;
    total += number * unit;
    number = -1;
    any = true;
  }
  if (!any || number >= 0) return std::nullopt;
  return total;
}

Result<TaskDefinition> read_task_definition(std::string_view bytes) {
  if (bytes.size() < 2 || bytes[0] != '\xff' || bytes[1] != '\xfe')
    return malformed("the file does not start with the UTF-16 byte-order mark");
  auto text = utf8_from_utf16le(bytes.substr(2));
  if (!text) return malformed("the file is not UTF-16 text");
  auto leaves = TaskScanner(*text).scan();
  if (!leaves) return fail(leaves.error());
  const auto& found = leaves.value();
  const auto command = found.find("Task/Actions/Exec/Command");
  if (command == found.end())
    return fail(std::string("The task XML is missing a required element or attribute: Command"));
  TaskDefinition definition;
  definition.command = std::string(trim_space(command->second));
  if (definition.command.empty() || definition.command[0] != '/') {
    return fail("The task XML contains a value which is incorrectly formatted or out of range: Command (" +
                definition.command + ") is not an absolute path");
  }
  if (auto description = found.find("Task/RegistrationInfo/Description"); description != found.end())
    definition.description = description->second;
  if (auto delay = found.find("Task/Triggers/LogonTrigger/Delay"); delay != found.end()) {
    definition.logon_delay_seconds = xml_duration_seconds(trim_space(delay->second));
    if (!definition.logon_delay_seconds) {
      return fail("The task XML contains a value which is incorrectly formatted or out of range: Delay (" +
                  delay->second + ")");
    }
  }
  return definition;
}

}  // namespace nolu
