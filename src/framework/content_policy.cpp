#include "framework/content_policy.h"

#include <cctype>

#include "base/text.h"

namespace nolu::framework {

namespace {

std::string attribute_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else if (c == '<')
      out += "&lt;";
    else
      out.push_back(c);
  }
  return out;
}

// The end of the first tag that opens with `opening` (lower case) at or after
// `from`, or npos. A tag name must end at a blank, "/" or ">".
std::size_t end_of_tag(const std::string& lowered, std::string_view opening, std::size_t from,
                       std::size_t limit) {
  for (std::size_t at = lowered.find(opening, from); at != std::string::npos && at < limit;
       at = lowered.find(opening, at + 1)) {
    const std::size_t after = at + opening.size();
    if (after < lowered.size()) {
      const char next = lowered[after];
      if (next != '>' && next != '/' && !std::isspace(static_cast<unsigned char>(next))) continue;
    }
    const std::size_t close = lowered.find('>', after);
    if (close == std::string::npos) return std::string::npos;
    return close + 1;
  }
  return std::string::npos;
}

}  // namespace

std::string apply_content_security_policy(std::string_view html, std::string_view policy) {
  if (policy.empty()) return std::string(html);
  const std::string meta =
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" + attribute_text(policy) + "\">";
  const std::string lowered = ascii_lower(html);

  std::size_t insert_at = 0;
  if (const std::size_t head = end_of_tag(lowered, "<head", 0, lowered.size()); head != std::string::npos) {
    insert_at = head;
    const std::size_t head_end = lowered.find("</head", head);
    const std::size_t limit = head_end == std::string::npos ? lowered.size() : head_end;
    for (std::size_t meta_end = end_of_tag(lowered, "<meta", head, limit); meta_end != std::string::npos;
         meta_end = end_of_tag(lowered, "<meta", meta_end, limit)) {
      const std::size_t meta_start = lowered.rfind("<meta", meta_end);
      if (lowered.substr(meta_start, meta_end - meta_start).find("charset") != std::string::npos) {
        insert_at = meta_end;
        break;
      }
    }
  }
  std::string out(html.substr(0, insert_at));
  out += meta;
  out.append(html.substr(insert_at));
  return out;
}

}  // namespace nolu::framework
