#include "diagnostics/boot_probes_system.h"

#include <unistd.h>

#include <QtWebEngineCore/qtwebenginecoreglobal.h>
#include <QLocale>

#include "diagnostics/cpu_facts.h"
#include "diagnostics/default_browser.h"
#include "diagnostics/edid.h"
#include "diagnostics/gpu_facts.h"
#include "diagnostics/memory_facts.h"
#include "diagnostics/system_facts.h"
#include "lib/core/small_services.h"
#include "platform/x11/x11_monitor_edids.h"

namespace nolu {
namespace {

std::optional<std::vector<DisplayName>> x11_display_names() {
  auto monitors = platform::read_x11_monitor_edids();
  if (!monitors) return std::nullopt;
  std::vector<DisplayName> names;
  for (const auto& monitor : *monitors) {
    if (auto name = edid_monitor_name(monitor.edid)) names.push_back({monitor.name, *name});
  }
  return names;
}

std::optional<std::string> system_preferred_language() {
  std::vector<std::string> languages;
  for (const QString& language : QLocale::system().uiLanguages()) languages.push_back(language.toStdString());
  return first_preferred_language(languages);
}

std::optional<std::string> web_engine_version() {
  const char* version = qWebEngineChromiumVersion();
  if (version == nullptr || *version == '\0') return std::nullopt;
  return std::string(version);
}

}  // namespace

BootProbes system_boot_probes() {
  BootProbes probes;
  probes.os_name = [] { return track_os_info(read_kernel_release()).os; };
  probes.os_version = [] { return track_os_info(read_kernel_release()).os_version; };
  probes.webview_version = web_engine_version;
  probes.preferred_language = system_preferred_language;
  probes.default_browser = [](std::string_view scheme) {
    return default_browser(xdg_dirs(process_environment()), scheme);
  };
  probes.system_arch = [] { return system_arch_from_machine(read_kernel_machine()); };
  probes.cpu = [] {
    return read_cpu_facts("/proc/cpuinfo", "/sys/devices/system/cpu", ::sysconf(_SC_NPROCESSORS_ONLN));
  };
  probes.memory = [] { return read_memory_facts("/proc/meminfo"); };
  probes.gpus = [] { return read_drm_cards(DrmSources{}); };
  probes.display_names = x11_display_names;
  return probes;
}

}  // namespace nolu
