#include "updater/update_check.h"

#include "base/strict_json.h"
#include "updater/release_manifest.h"

namespace nolu::updater {
namespace {

using Clock = std::chrono::steady_clock;

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

Duration duration_of(std::chrono::milliseconds millis) {
  return Duration::from_millis(static_cast<std::uint64_t>(millis.count()));
}

HttpClientSettings client_settings(const Updater& updater, Duration timeout) {
  HttpClientSettings client;
  client.user_agent = updater_user_agent(updater.current_version);
  client.accept_invalid_certs = updater.config.dangerous_accept_invalid_certs;
  client.accept_invalid_hostnames = updater.config.dangerous_accept_invalid_hostnames;
  client.timeout = timeout;
  client.proxy = updater.proxy;
  client.no_proxy = updater.no_proxy;
  if (updater.client_hook) client = (*updater.client_hook)(std::move(client));
  return client;
}

UpdaterError http_error(std::string text) {
  return updater_error(UpdaterErrorKind::HttpClient, std::move(text));
}

}  // namespace

std::string updater_user_agent(const Version& current_version) {
  return "NoluMoxle-updater/" + version_text(current_version);
}

std::string encode_template_version(const Version& version) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : version_text(version)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x1F || byte >= 0x7F || byte == '+') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

std::string fill_endpoint_templates(std::string text, std::string_view version, std::string_view target,
                                    std::string_view arch, std::string_view bundle_type) {
  replace_all(text, "%7B%7Bcurrent_version%7D%7D", version);
  replace_all(text, "%7B%7Btarget%7D%7D", target);
  replace_all(text, "%7B%7Barch%7D%7D", arch);
  replace_all(text, "%7B%7Bbundle_type%7D%7D", bundle_type);
  replace_all(text, "{{current_version}}", version);
  replace_all(text, "{{target}}", target);
  replace_all(text, "{{arch}}", arch);
  replace_all(text, "{{bundle_type}}", bundle_type);
  return text;
}

UpdaterResult<std::optional<Update>> updater_check(const Updater& updater,
                                                   const CheckEnvironment& environment) {
  const LogSink& log = environment.log;
  HeaderMap check_headers = updater.headers;
  if (!has_header(check_headers, "accept")) (void)append_header(check_headers, "accept", "application/json");
  const std::string target = updater.target.value_or("windows");
  const std::string version = encode_template_version(updater.current_version);
  const std::string_view bundle_type = bundle_type_name(environment.package_kind);
  // Without a time-out of its own the check gets a limit in total, so that it always ends.
  const Clock::time_point deadline = Clock::now() + environment.default_time_limit;

  std::optional<UpdaterError> last_error;
  std::optional<RemoteRelease> release;
  nlohmann::json raw_json;
  for (const Url& endpoint : updater.endpoints) {
    auto url =
        parse_url(fill_endpoint_templates(url_text(endpoint), version, target, updater.arch, bundle_type));
    if (!url) return updater_error(UpdaterErrorKind::InvalidUrl, url.error());
    const std::string url_string = url_text(url.value());
    log_record(log, LogLevel::debug, [&] { return "checking for updates " + url_string; });
    if (updater.proxy)
      log_record(log, LogLevel::debug, [&] { return "using proxy " + url_text(*updater.proxy); });

    Duration timeout;
    if (updater.timeout) {
      timeout = *updater.timeout;
    } else {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        last_error = http_error("error sending request for url (" + url_string +
                                "): the check's time limit is used up");
        log_record(log, LogLevel::error, [&] { return "failed to check for updates: " + last_error->text; });
        continue;
      }
      timeout = duration_of(left);
    }
    HttpGetRequest request;
    request.url = std::move(url).value();
    request.headers = check_headers;
    request.client = client_settings(updater, timeout);
    request.allow_plain_http = updater.config.dangerous_insecure_transport_protocol;
    request.extra_ca_pem = environment.extra_ca_pem;

    auto outcome = environment.http_get(request);
    if (!outcome) {
      log_record(log, LogLevel::error, [&] { return "failed to check for updates: " + outcome.error(); });
      last_error = http_error(outcome.error());
      continue;
    }
    HttpResponse& response = outcome.value();
    if (response.status == 204) {
      log_record(log, LogLevel::debug, [] { return std::string("update endpoint returned 204 No Content"); });
      return std::optional<Update>{};
    }
    if (response.status < 200 || response.status > 299) {
      log_record(log, LogLevel::error,
                 [] { return std::string("update endpoint did not respond with a successful status code"); });
      continue;
    }
    if (!response.body) return http_error(response.body.error());
    auto value = strict_json::parse(response.body.value());
    if (!value) return http_error("error decoding the response body: " + value.error());
    log_record(log, LogLevel::debug, [&] {
      return "update response: " +
             value.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    });
    raw_json = value.value();
    auto parsed = parse_remote_release(std::move(value).value());
    if (!parsed) {
      log_record(log, LogLevel::error,
                 [&] { return "failed to deserialize update response: " + parsed.error(); });
      last_error = updater_error(UpdaterErrorKind::Json, parsed.error());
      continue;
    }
    log_record(log, LogLevel::debug,
               [&] { return "parsed release response " + describe_remote_release(parsed.value()); });
    last_error.reset();
    release = std::move(parsed).value();
    break;
  }

  if (last_error) return std::move(*last_error);
  if (!release) return updater_error(UpdaterErrorKind::NoValidRelease);

  const bool is_update = updater.version_comparison
                             ? (*updater.version_comparison)(updater.current_version, *release)
                             : compare_versions(release->version, updater.current_version) > 0;
  // A release without a package for this build fails the check even when it is not newer.
  auto package = select_release_platform(updater, *release, environment.package_kind, log);
  if (!package) return std::move(package).error();
  if (!is_update) return std::optional<Update>{};
  return std::optional<Update>{
      make_update(updater, *release, std::move(package).value(), std::move(raw_json), target)};
}

}  // namespace nolu::updater
