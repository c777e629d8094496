#include "updater/release_manifest.h"

#include <array>
#include <string_view>

#include "updater/json_fields.h"
#include "updater/quoted_text.h"

namespace nolu::updater {
namespace {

using strict_json::Value;

// The manifest's texts name null "unit value"; the rest as the strict reader does.
std::string found(const Value& value) {
  return value.is_null() ? "unit value" : strict_json::describe(value);
}

Error type_error(const Value& value, std::string_view expected) {
  return Error{"invalid type: " + found(value) + ", expected " + std::string(expected)};
}

Error too_few(std::size_t n, std::string_view record, std::size_t fields) {
  return Error{"invalid length " + std::to_string(n) + ", expected struct " + std::string(record) + " with " +
               std::to_string(fields) + " elements"};
}

Error too_many(std::size_t n) {
  return Error{"invalid length " + std::to_string(n) + ", expected fewer elements in array"};
}

// The manifest as read, before the checks that make a RemoteRelease.
struct InnerRemoteRelease {
  std::optional<Version> version;
  std::optional<Value> notes;
  std::optional<std::string> pub_date;
  std::optional<std::map<std::string, ReleaseManifestPlatform>> platforms;
  std::optional<Url> url;
  std::optional<std::string> signature;
};

Result<Url> read_url_text(const Value& value) {
  if (!value.is_string()) return type_error(value, "a string representing an URL");
  return parse_url_field(value.get_ref<const std::string&>());
}

Result<std::optional<std::string>> read_optional_string(const Value& value) {
  if (value.is_null()) return std::optional<std::string>{};
  if (!value.is_string()) return type_error(value, "a string");
  return std::optional<std::string>(value.get<std::string>());
}

Result<ReleaseManifestPlatform> read_platform(const Value& value) {
  std::optional<Url> url;
  std::optional<std::string> signature;
  auto read_url = [&url](const Value& element) -> Status {
    auto parsed = read_url_text(element);
    if (!parsed) return Error{parsed.error()};
    url = std::move(parsed).value();
    return ok_status();
  };
  auto read_signature = [&signature](const Value& element) -> Status {
    if (!element.is_string()) return type_error(element, "a string");
    signature = element.get<std::string>();
    return ok_status();
  };
  if (value.is_array()) {
    if (value.size() >= 1) {
      if (Status s = read_url(value[0]); !s) return Error{s.error()};
    }
    if (value.size() >= 2) {
      if (Status s = read_signature(value[1]); !s) return Error{s.error()};
    }
    if (value.size() < 2) return too_few(value.size(), "ReleaseManifestPlatform", 2);
    if (value.size() > 2) return too_many(value.size());
    return ReleaseManifestPlatform{std::move(*url), std::move(*signature)};
  }
  if (!value.is_object()) return type_error(value, "struct ReleaseManifestPlatform");
  for (const auto& [key, element] : value.items()) {
    Status s = key == "url" ? read_url(element) : key == "signature" ? read_signature(element) : ok_status();
    if (!s) return Error{s.error()};
  }
  if (!url) return Error{"missing field `url`"};
  if (!signature) return Error{"missing field `signature`"};
  return ReleaseManifestPlatform{std::move(*url), std::move(*signature)};
}

Result<std::optional<std::map<std::string, ReleaseManifestPlatform>>> read_platforms(const Value& value) {
  using Platforms = std::map<std::string, ReleaseManifestPlatform>;
  if (value.is_null()) return std::optional<Platforms>{};
  if (!value.is_object()) return type_error(value, "a map");
  Platforms platforms;
  for (const auto& [key, element] : value.items()) {
    auto platform = read_platform(element);
    if (!platform) return Error{platform.error()};
    platforms.emplace(key, std::move(platform).value());
  }
  return std::optional<Platforms>(std::move(platforms));
}

enum Field : std::size_t { kVersion, kNotes, kPubDate, kPlatforms, kUrl, kSignature };
constexpr std::array<std::string_view, 6> kFieldNames = {"version",   "notes", "pub_date",
                                                         "platforms", "url",   "signature"};

Status read_field(InnerRemoteRelease& inner, std::size_t field, const Value& value) {
  switch (field) {
    case kVersion:
      return store_field(parse_release_version(value), inner.version);
    case kNotes:
      if (!value.is_null()) inner.notes = value;
      return ok_status();
    case kPubDate:
      return store_field(read_optional_string(value), inner.pub_date);
    case kPlatforms:
      return store_field(read_platforms(value), inner.platforms);
    case kUrl:
      if (value.is_null()) return ok_status();
      return store_field(read_url_text(value), inner.url);
    default:
      return store_field(read_optional_string(value), inner.signature);
  }
}

Result<InnerRemoteRelease> read_keyed(const Value& value) {
  InnerRemoteRelease inner;
  for (const auto& [key, element] : value.items()) {
    std::size_t field = kFieldNames.size();
    if (key == "name") {
      field = kVersion;  // "name" stands in for "version"
    } else {
      for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        if (key == kFieldNames[i]) field = i;
      }
    }
    if (field == kFieldNames.size()) continue;
    // Only "name" beside "version" can fill a field twice: keys are unique.
    if (field == kVersion && inner.version) return Error{"duplicate field `version`"};
    if (Status s = read_field(inner, field, element); !s) return Error{s.error()};
  }
  if (!inner.version) return Error{"missing field `version`"};
  return inner;
}

Result<InnerRemoteRelease> read_positional(const Value& value) {
  InnerRemoteRelease inner;
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    if (i >= value.size()) return too_few(i, "InnerRemoteRelease", kFieldNames.size());
    if (Status s = read_field(inner, i, value[i]); !s) return Error{s.error()};
  }
  if (value.size() > kFieldNames.size()) return too_many(value.size());
  return inner;
}

Result<RemoteRelease> finish(InnerRemoteRelease inner) {
  RemoteRelease release;
  if (inner.pub_date) {
    auto date = parse_rfc3339(*inner.pub_date);
    if (!date) return Error{"invalid value for `pub_date`: " + date.error()};
    release.pub_date = date.value();
  }
  if (inner.notes && inner.notes->is_string()) release.notes = inner.notes->get<std::string>();
  if (inner.platforms) {
    release.data = StaticRelease{std::move(*inner.platforms)};
  } else if (!inner.url) {
    return Error{"the `url` field was not set on the updater response"};
  } else if (!inner.signature) {
    return Error{"the `signature` field was not set on the updater response"};
  } else {
    release.data =
        DynamicRelease{ReleaseManifestPlatform{std::move(*inner.url), std::move(*inner.signature)}};
  }
  release.version = std::move(*inner.version);
  return release;
}

std::string describe_platform(const ReleaseManifestPlatform& platform) {
  return "ReleaseManifestPlatform { url: " + quoted_text(url_text(platform.url)) +
         ", signature: " + quoted_text(platform.signature) + " }";
}

}  // namespace

Result<Version> parse_release_version(const Value& value) {
  if (!value.is_string()) return type_error(value, "a string");
  std::string_view text = value.get_ref<const std::string&>();
  while (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  return parse_version(text);
}

Result<RemoteRelease> parse_remote_release(Value value) {
  Result<InnerRemoteRelease> inner =
      value.is_object()  ? read_keyed(value)
      : value.is_array() ? read_positional(value)
                         : Result<InnerRemoteRelease>(type_error(value, "struct InnerRemoteRelease"));
  if (!inner) return Error{inner.error()};
  return finish(std::move(inner).value());
}

std::string describe_remote_release(const RemoteRelease& release) {
  std::string out = "RemoteRelease { version: " + version_text(release.version) + ", notes: ";
  out += release.notes ? "Some(" + quoted_text(*release.notes) + ")" : "None";
  out += ", pub_date: ";
  if (release.pub_date) {
    auto text = write_rfc3339(*release.pub_date);
    out += "Some(" + (text ? text.value() : write_plain_date_time(*release.pub_date)) + ")";
  } else {
    out += "None";
  }
  out += ", data: ";
  if (const auto* fixed = std::get_if<StaticRelease>(&release.data)) {
    out += "Static { platforms: {";
    bool first = true;
    for (const auto& [key, platform] : fixed->platforms) {
      out += first ? " " : ", ";
      first = false;
      out += quoted_text(key) + ": " + describe_platform(platform);
    }
    out += first ? "} }" : " } }";
  } else {
    out += "Dynamic(" + describe_platform(std::get<DynamicRelease>(release.data).platform) + ")";
  }
  return out + " }";
}

}  // namespace nolu::updater
