// The update check on any answer an endpoint may give: the body goes through
// the whole check (reading, release choice, the update it makes) and what the
// page would get is written out.
#include "base/resource_table.h"
#include "fuzz_support.h"
#include "updater/update_check.h"
#include "updater/update_metadata.h"

namespace {

using namespace nolu::updater;

Updater fuzz_updater() {
  Updater updater;
  updater.endpoints.push_back(parse_url("https://updates.example/latest.json").value());
  updater.config.pubkey = "key";
  updater.config.endpoints = updater.endpoints;
  updater.app_name = "Nolu Moxle";
  updater.extract_path = "/opt/nolu";
  updater.current_version = parse_version("1.0.4").value();
  updater.arch = "x86_64";
  updater.main_thread_runner = std::make_shared<const MainThreadRunner>([](std::function<void()> task) {
    task();
    return nolu::ok_status();
  });
  return updater;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Updater updater = fuzz_updater();
  const std::string body(nolu::fuzz::text_of(data, size));
  CheckEnvironment environment;
  environment.http_get = [&](const HttpGetRequest&) -> HttpOutcome { return HttpResponse{200, body}; };
  environment.log.write = [](LogLevel, std::string_view) {};
  auto checked = updater_check(updater, environment);
  if (!checked) {
    (void)format_updater_error(checked.error());
    return 0;
  }
  if (!checked.value()) return 0;
  nolu::ResourceTable table;
  Update update = std::move(*checked.value());
  std::optional<std::string> date;
  if (update.date) date = write_plain_date_time(*update.date);
  const UpdateMetadata metadata = keep_found_update(table, std::move(update), date);
  (void)write_update_metadata(metadata);
  return 0;
}
