// The settings-like files the programs read from the user's folders: the
// interface-locale file, desktop entries (the package's shortcuts and the
// autostart entry) and mimeapps.list. An entry pointed at a program names
// that program, and setting the scheme default twice changes nothing more.
#include "diagnostics/default_browser.h"
#include "framework/plugins/deep_link_desktop.h"
#include "framework/plugins/plugin_rules.h"
#include "fuzz_support.h"
#include "lib/core/small_services.h"
#include "desktop_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu;
  const auto parts = fuzz::split(fuzz::text_of(data, size));
  const std::string& text = parts[0];
  const std::string program = parts.size() > 1 ? parts[1] : "/opt/Nolu Moxle/NoluMoxle";

  const auto appdata = fuzz::private_folder() / "appdata";
  const EnvLookup env = [&](const std::string& name) -> std::optional<std::string> {
    if (name == "APPDATA") return appdata.string();
    return std::nullopt;
  };
  for (std::string_view identifier : {kForeignIdentifier, kInlandIdentifier}) {
    fuzz::write_bytes(ui_locale_path(identifier, env).value(), text);
    if (auto locale = read_ui_locale(identifier, env)) NOLU_FUZZ_CHECK(check_ui_locale(identifier, *locale));
  }

  (void)package::desktop_entry_target(text);
  (void)desktop_entry_name(text);
  if (program.find('\n') == std::string::npos) {
    const bool has_exec = text.starts_with("Exec=") || text.find("\nExec=") != std::string::npos;
    if (has_exec)
      NOLU_FUZZ_CHECK(package::desktop_entry_target(package::repoint_desktop_entry(text, program)) == program);
    NOLU_FUZZ_CHECK(package::desktop_entry_target(package::desktop_entry_text(program)) == program);
  }
  const auto entry = fuzz::private_folder() / "autostart.desktop";
  fuzz::write_bytes(entry, text);
  (void)framework::autostart_entry_enabled(entry.string());

  // The schemes as the deep-link set-up takes them from its settings.
  const std::vector<std::string> types =
      framework::scheme_handler_mime_types(framework::desktop_handler_schemes({"nolu-buddy", program}));
  const std::string id = "com.fendral.nolumoxle.global-url-handler.desktop";
  const std::string once = framework::set_mimeapps_defaults(text, types, id);
  NOLU_FUZZ_CHECK(framework::set_mimeapps_defaults(once, types, id) == once);
  (void)default_applications(text, types[0]);
  for (const auto& type : types) (void)default_applications(once, type);
  return 0;
}
