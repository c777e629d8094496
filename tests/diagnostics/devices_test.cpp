#include <gtest/gtest.h>

#include <string>

#include "diagnostics/default_browser.h"
#include "diagnostics/edid.h"
#include "diagnostics/gpu_facts.h"
#include "lib/storage/temp_folder.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;
using testing_support::write_file;

constexpr const char* kPciIds =
    "# comment\n"
    "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
    "\t73bf  Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]\n"
    "\t\t1002 0e3a  Radeon RX 6900 XT\n"
    "10de  NVIDIA Corporation\n"
    "\t2206  GA102 [GeForce RTX 3080]\n"
    "8086  Intel Corporation\n"
    "\t3e92  CoffeeLake-S GT2 [UHD Graphics 630]\n"
    "C 03  Display controller\n"
    "\t00  VGA compatible controller\n";

TEST(PciIds, name_a_device_of_its_vendor_only) {
  EXPECT_EQ(pci_device_name(kPciIds, 0x10de, 0x2206), "GA102 [GeForce RTX 3080]");
  EXPECT_EQ(pci_device_name(kPciIds, 0x1002, 0x73bf), "Navi 21 [Radeon RX 6800/6800 XT / 6900 XT]");
  EXPECT_EQ(pci_device_name(kPciIds, 0x10de, 0x73bf), "");  // another vendor's device id
  EXPECT_EQ(pci_device_name(kPciIds, 0x1002, 0x0e3a), "");  // a subsystem line is no device
  EXPECT_EQ(pci_device_name(kPciIds, 0x1234, 0x0000), "");
  EXPECT_EQ(pci_device_name("", 0x10de, 0x2206), "");
}

TEST(GpuVendor, by_pci_vendor_id) {
  EXPECT_EQ(gpu_vendor_name(0x10de), "NVIDIA");
  EXPECT_EQ(gpu_vendor_name(0x1002), "AMD");
  EXPECT_EQ(gpu_vendor_name(0x8086), "Intel");
  EXPECT_EQ(gpu_vendor_name(0x1414), "Microsoft");
  EXPECT_EQ(gpu_vendor_name(0x1af4), "unknown");
  EXPECT_EQ(gpu_vendor_name(std::nullopt), "unknown");
}

class DrmTree : public testing::Test {
 protected:
  void SetUp() override {
    write_file(temp / "pci.ids", kPciIds);
    sources = {temp / "drm", temp / "module", temp / "pci.ids"};
  }
  void card(const std::string& name, const char* vendor, const char* device) {
    const fs::path dev = temp / "devices" / name;
    if (vendor) write_file(dev / "vendor", vendor);
    if (device) write_file(dev / "device", device);
    fs::create_directories(dev);
    fs::create_directories(sources.drm_class / name);
    fs::create_symlink(dev, sources.drm_class / name / "device");
  }
  void driver(const std::string& card_name, const std::string& driver_name, const char* version) {
    fs::create_directories(temp / "drivers" / driver_name);
    fs::create_symlink(temp / "drivers" / driver_name, temp / "devices" / card_name / "driver");
    if (version) write_file(sources.modules / driver_name / "version", version);
  }

  TempFolder temp;
  DrmSources sources;
};

TEST_F(DrmTree, lists_cards_by_number_without_connectors_or_render_nodes) {
  card("card10", "0x10de\n", "0x2206\n");
  driver("card10", "nvidia", "535.54.03\n");
  write_file(temp / "devices" / "card10" / "mem_info_vram_total", "10737418240\n");
  card("card2", nullptr, nullptr);  // no vendor file: a firmware frame buffer
  driver("card2", "simpledrm", nullptr);
  card("card3", "0x8086", "0x3e92");
  driver("card3", "vkms", nullptr);
  fs::create_directories(sources.drm_class / "card2-DP-1");
  fs::create_directories(sources.drm_class / "renderD128");
  write_file(sources.drm_class / "version", "drm 1.1.0 20060810\n");

  auto gpus = read_drm_cards(sources);
  ASSERT_TRUE(gpus);
  ASSERT_EQ(gpus->size(), 3u);
  const GpuFacts& frame_buffer = (*gpus)[0];
  EXPECT_EQ(frame_buffer.vendor, "unknown");
  EXPECT_EQ(frame_buffer.name, "");
  EXPECT_EQ(frame_buffer.driver, "simpledrm");
  EXPECT_EQ(frame_buffer.dedicated_vram_mib, 0u);
  EXPECT_FALSE(frame_buffer.software);
  EXPECT_EQ((*gpus)[1].driver, "vkms");
  EXPECT_TRUE((*gpus)[1].software);
  EXPECT_EQ((*gpus)[1].name, "CoffeeLake-S GT2 [UHD Graphics 630]");
  const GpuFacts& nvidia = (*gpus)[2];
  EXPECT_EQ(nvidia.vendor, "NVIDIA");
  EXPECT_EQ(nvidia.name, "GA102 [GeForce RTX 3080]");
  EXPECT_EQ(nvidia.driver, "nvidia 535.54.03");
  EXPECT_EQ(nvidia.dedicated_vram_mib, 10240u);
}

TEST_F(DrmTree, a_card_without_driver_or_with_malformed_files_keeps_its_fallbacks) {
  card("card0", "vendor?", "0x2206");
  write_file(temp / "devices" / "card0" / "mem_info_vram_total", "-1\n");
  auto gpus = read_drm_cards(sources);
  ASSERT_TRUE(gpus);
  ASSERT_EQ(gpus->size(), 1u);
  EXPECT_EQ((*gpus)[0].vendor, "unknown");
  EXPECT_EQ((*gpus)[0].name, "");
  EXPECT_EQ((*gpus)[0].driver, std::nullopt);
  EXPECT_EQ((*gpus)[0].dedicated_vram_mib, 0u);
}

TEST_F(DrmTree, no_drm_class_is_no_list_and_an_empty_class_an_empty_list) {
  EXPECT_EQ(read_drm_cards(sources), std::nullopt);
  fs::create_directories(sources.drm_class);
  auto gpus = read_drm_cards(sources);
  ASSERT_TRUE(gpus);
  EXPECT_TRUE(gpus->empty());
}

TEST_F(DrmTree, at_most_32_cards_are_listed) {
  for (int i = 0; i < 40; ++i) fs::create_directories(sources.drm_class / ("card" + std::to_string(i)));
  EXPECT_EQ(read_drm_cards(sources)->size(), 32u);
}

// An EDID base block with the given 18-byte descriptors at 54, 72, 90 and 108.
std::string edid_with(const std::vector<std::string>& descriptors) {
  std::string edid("\x00\xff\xff\xff\xff\xff\xff\x00", 8);
  edid.resize(54, '\x11');
  for (const std::string& d : descriptors) edid += d;
  edid.resize(128, '\0');
  return edid;
}

std::string descriptor(unsigned char tag, const std::string& text) {
  std::string d("\x00\x00\x00", 3);
  d += static_cast<char>(tag);
  d += '\0';
  d += text;
  d.resize(18, ' ');
  return d;
}

const std::string kTiming("\x02\x3a\x80\x18\x71\x38\x2d\x40\x58\x2c\x45\x00\x09\x25\x21\x00\x00\x1e", 18);

TEST(Edid, the_monitor_name_is_its_0xfc_descriptor) {
  EXPECT_EQ(edid_monitor_name(
                edid_with({kTiming, descriptor(0xff, "SERIAL123\n"), descriptor(0xfc, "DELL U2720Q\n")})),
            "DELL U2720Q");
  EXPECT_EQ(edid_monitor_name(edid_with({descriptor(0xfc, "  LG HDR 4K\n")})), "LG HDR 4K");
  EXPECT_EQ(edid_monitor_name(edid_with({descriptor(0xfc, "THIRTEEN-CHAR")})), "THIRTEEN-CHAR");
  EXPECT_EQ(edid_monitor_name(edid_with({descriptor(0xfc,
                                                    "A\x90"
                                                    "B\n")})),
            "A\xEF\xBF\xBD"
            "B");
}

TEST(Edid, no_name_descriptor_a_blank_name_or_a_damaged_block_gives_none) {
  EXPECT_EQ(edid_monitor_name(edid_with({kTiming, descriptor(0xff, "SERIAL\n"), descriptor(0xfd, "range")})),
            std::nullopt);
  EXPECT_EQ(edid_monitor_name(edid_with({descriptor(0xfc, "\n")})), std::nullopt);
  const std::string full = edid_with({descriptor(0xfc, "DELL\n")});
  EXPECT_EQ(edid_monitor_name(full.substr(0, 127)), std::nullopt);  // truncated
  EXPECT_EQ(edid_monitor_name(""), std::nullopt);
  std::string bad_header = full;
  bad_header[1] = '\0';
  EXPECT_EQ(edid_monitor_name(bad_header), std::nullopt);
  // A timing whose clock is not 0 is no descriptor even if byte 3 says 0xfc.
  std::string timing_like = descriptor(0xfc, "X\n");
  timing_like[0] = '\x01';
  EXPECT_EQ(edid_monitor_name(edid_with({timing_like})), std::nullopt);
}

class MimeApps : public testing::Test {
 protected:
  XdgDirs dirs() {
    return xdg_dirs([this](const std::string& name) -> std::optional<std::string> {
      if (name == "HOME") return (temp / "home").string();
      if (name == "XDG_CONFIG_DIRS") return (temp / "etc-xdg").string();
      if (name == "XDG_DATA_DIRS") return (temp / "usr-share").string() + ":relative/ignored";
      if (name == "XDG_CURRENT_DESKTOP") return desktop;
      return std::nullopt;
    });
  }
  void app(const std::string& id, const std::string& text) {
    write_file(temp / "usr-share" / "applications" / id, text);
  }

  TempFolder temp;
  std::string desktop = "ubuntu:GNOME";
};

TEST_F(MimeApps, the_search_order_is_the_xdg_one) {
  const XdgDirs d = dirs();
  const fs::path home = temp / "home";
  const std::vector<fs::path> expected = {
      home / ".config" / "ubuntu-mimeapps.list",
      home / ".config" / "gnome-mimeapps.list",
      home / ".config" / "mimeapps.list",
      temp / "etc-xdg" / "ubuntu-mimeapps.list",
      temp / "etc-xdg" / "gnome-mimeapps.list",
      temp / "etc-xdg" / "mimeapps.list",
      home / ".local" / "share" / "applications" / "ubuntu-mimeapps.list",
      home / ".local" / "share" / "applications" / "gnome-mimeapps.list",
      home / ".local" / "share" / "applications" / "mimeapps.list",
      temp / "usr-share" / "applications" / "ubuntu-mimeapps.list",
      temp / "usr-share" / "applications" / "gnome-mimeapps.list",
      temp / "usr-share" / "applications" / "mimeapps.list",
  };
  EXPECT_EQ(mimeapps_list_paths(d), expected);
}

TEST_F(MimeApps, the_first_installed_default_wins_and_names_itself) {
  app("firefox-esr.desktop", "[Desktop Entry]\nName[de]=Feuerfuchs\nName=Firefox ESR\nExec=firefox-esr %u\n");
  app("chromium.desktop", "[Desktop Action new]\nName=New Window\n[Desktop Entry]\nExec=chromium\n");
  write_file(temp / "home" / ".config" / "mimeapps.list",
             "[Added Associations]\nx-scheme-handler/https=firefox-esr.desktop;\n"
             "[Default Applications]\nx-scheme-handler/http = missing.desktop;firefox-esr.desktop;\n");
  write_file(
      temp / "etc-xdg" / "gnome-mimeapps.list",
      "[Default "
      "Applications]\nx-scheme-handler/http=chromium.desktop\nx-scheme-handler/https=chromium.desktop\n");
  const XdgDirs d = dirs();
  EXPECT_EQ(default_browser(d, "http"), "Firefox ESR");
  EXPECT_EQ(default_browser(d, "https"), "chromium.desktop");  // no untranslated Name= in its entry
}

TEST_F(MimeApps, no_https_handler_gives_none) {
  app("firefox-esr.desktop", "[Desktop Entry]\nName=Firefox ESR\n");
  write_file(
      temp / "home" / ".config" / "mimeapps.list",
      "[Default Applications]\nx-scheme-handler/http=firefox-esr.desktop\ntext/html=firefox-esr.desktop\n");
  const XdgDirs d = dirs();
  EXPECT_EQ(default_browser(d, "http"), "Firefox ESR");
  EXPECT_EQ(default_browser(d, "https"), std::nullopt);
}

TEST_F(MimeApps, a_desktop_specific_list_comes_before_the_general_one) {
  app("a.desktop", "[Desktop Entry]\nName=A\n");
  app("b.desktop", "[Desktop Entry]\nName=B \\s\\\\ escaped\n");
  write_file(temp / "home" / ".config" / "mimeapps.list",
             "[Default Applications]\nx-scheme-handler/http=a.desktop\n");
  write_file(temp / "home" / ".config" / "gnome-mimeapps.list",
             "[Default Applications]\nx-scheme-handler/http=b.desktop\n");
  EXPECT_EQ(default_browser(dirs(), "http"), "B  \\ escaped");
  desktop = "";
  EXPECT_EQ(default_browser(dirs(), "http"), "A");
}

TEST_F(MimeApps, ids_that_would_leave_the_applications_folders_are_not_installed) {
  write_file(temp / "secret.desktop", "[Desktop Entry]\nName=Secret\n");
  write_file(temp / "home" / ".config" / "mimeapps.list",
             "[Default Applications]\nx-scheme-handler/http=../../secret.desktop;..;\n");
  EXPECT_EQ(default_browser(dirs(), "http"), std::nullopt);
}

}  // namespace
}  // namespace nolu
