#include "platform/x11/x11_monitor_edids.h"

#include <cstdlib>
#include <cstring>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "platform/x11/x11_connection.h"
#include "platform/x11/xcb_freed.h"

namespace nolu::platform {
namespace {

constexpr std::size_t kMaxMonitors = 256;
// An EDID with all its extension blocks fits many times over.
constexpr std::uint32_t kMaxEdidWords = 8192;

std::string atom_name(xcb_connection_t* connection, xcb_atom_t atom) {
  Freed reply(xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
  if (!reply) return {};
  return std::string(xcb_get_atom_name_name(reply.value), xcb_get_atom_name_name_length(reply.value));
}

std::string output_edid(xcb_connection_t* connection, xcb_randr_output_t output, xcb_atom_t edid_atom) {
  if (edid_atom == XCB_ATOM_NONE) return {};
  Freed reply(xcb_randr_get_output_property_reply(
      connection,
      xcb_randr_get_output_property(connection, output, edid_atom, XCB_ATOM_INTEGER, 0, kMaxEdidWords, 0, 0),
      nullptr));
  if (!reply || reply->format != 8) return {};
  const auto* data = reinterpret_cast<const char*>(xcb_randr_get_output_property_data(reply.value));
  return std::string(data, static_cast<std::size_t>(xcb_randr_get_output_property_data_length(reply.value)));
}

}  // namespace

std::optional<std::vector<MonitorEdid>> read_x11_monitor_edids(const std::string& display_name) {
  auto opened = open_x11_connection(display_name);
  if (!opened) return std::nullopt;
  xcb_connection_t* connection = opened.value().get();
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
  if (!randr || !randr->present) return std::nullopt;
  Freed version(
      xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
  if (!version || version->major_version < 1 || (version->major_version == 1 && version->minor_version < 5))
    return std::nullopt;

  Freed monitors(xcb_randr_get_monitors_reply(
      connection, xcb_randr_get_monitors(connection, opened.value().screen()->root, 1), nullptr));
  if (!monitors) return std::nullopt;

  Freed edid_atom_reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, 4, "EDID"), nullptr));
  const xcb_atom_t edid_atom =
      edid_atom_reply ? edid_atom_reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);

  std::vector<MonitorEdid> found;
  for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.value);
       it.rem > 0 && found.size() < kMaxMonitors; xcb_randr_monitor_info_next(&it)) {
    MonitorEdid monitor;
    monitor.name = atom_name(connection, it.data->name);
    if (xcb_randr_monitor_info_outputs_length(it.data) > 0)
      monitor.edid = output_edid(connection, xcb_randr_monitor_info_outputs(it.data)[0], edid_atom);
    found.push_back(std::move(monitor));
  }
  return found;
}

}  // namespace nolu::platform
