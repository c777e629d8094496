// URLs and hosts (endpoints, download addresses, proxies, redirects), the
// checks of page addresses, and the deep links a start hands over. A parsed
// URL's text reads back as the same URL.
#include "framework/page_origin.h"
#include "framework/plugins/plugin_rules.h"
#include "fuzz_support.h"
#include "updater/json_fields.h"
#include "updater/url.h"
#include "updater/url_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu;
  const std::string_view text = fuzz::text_of(data, size);
  if (auto url = updater::parse_url(text)) {
    const std::string href = updater::url_text(url.value());
    auto again = updater::parse_url(href);
    NOLU_FUZZ_CHECK(again.ok());
    NOLU_FUZZ_CHECK(updater::url_text(again.value()) == href);
    NOLU_FUZZ_CHECK(again.value() == url.value());
    (void)updater::is_special_scheme(url.value().scheme);
  }
  (void)updater::parse_url_field(text);
  for (bool opaque : {false, true}) {
    if (auto host = updater::url_detail::parse_host(text, opaque)) {
      auto again = updater::url_detail::parse_host(host.value(), opaque);
      NOLU_FUZZ_CHECK(again.ok() && again.value() == host.value());
    }
  }
  (void)framework::is_app_origin(text);
  (void)framework::is_external_browser_url(text);
  const auto links = framework::deep_link_urls({"NoluMoxle", std::string(text)}, {"nolu-buddy"});
  NOLU_FUZZ_CHECK(links.size() <= 1);
  return 0;
}
