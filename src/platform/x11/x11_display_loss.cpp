#include "platform/x11/x11_display_loss.h"

#include <dlfcn.h>
#include <glib.h>
#include <xcb/xcb.h>

#include <string_view>
#include <utility>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include "platform/x11/x11_xlib_display.h"

namespace nolu::platform {

namespace {

// Source ids are handed out in order and the toolkit attaches its sources
// while the application is made, so its X source has one of the first ids.
constexpr guint kSourceIdsLookedAt = 1u << 16;

struct DisplayWatch {
  xcb_connection_t* connection = nullptr;
  const GSourceFuncs* toolkit = nullptr;  // the X source's own functions
  GSourceFuncs stilled{};                 // ours in their place
  std::function<void()> on_lost;
  bool lost = false;
};

// Main thread only; kept for the life of the process, as the source refers to it.
DisplayWatch* g_watch = nullptr;

// True once the connection has broken; the first time, `on_lost` is queued
// for a later turn of the loop (not inside the source's own dispatch).
bool connection_broken() {
  DisplayWatch& watch = *g_watch;
  if (watch.lost) return true;
  if (!xcb_connection_has_error(watch.connection)) return false;
  watch.lost = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [] {
        if (g_watch->on_lost) g_watch->on_lost();
      },
      Qt::QueuedConnection);
  return true;
}

// The toolkit's X source, stilled: once the connection broke it is never ready
// again, so the toolkit never reads the dead connection (and ends the process).
gboolean stilled_prepare(GSource* source, gint* timeout) {
  if (connection_broken()) return FALSE;
  return g_watch->toolkit->prepare ? g_watch->toolkit->prepare(source, timeout) : FALSE;
}

gboolean stilled_check(GSource* source) {
  if (connection_broken()) return FALSE;
  return g_watch->toolkit->check ? g_watch->toolkit->check(source) : FALSE;
}

gboolean stilled_dispatch(GSource* source, GSourceFunc callback, gpointer data) {
  if (connection_broken()) return G_SOURCE_CONTINUE;
  return g_watch->toolkit->dispatch(source, callback, data);
}

// The toolkit's X source is the one whose functions live in its X platform plugin.
bool from_x_platform_plugin(const GSourceFuncs* funcs) {
  if (!funcs || !funcs->dispatch) return false;
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void*>(funcs->dispatch), &info) || !info.dli_fname) return false;
  return std::string_view(info.dli_fname).find("XcbQpa") != std::string_view::npos;
}

GSource* toolkit_x_source(GMainContext* context) {
  for (guint id = 1; id < kSourceIdsLookedAt; ++id) {
    GSource* source = g_main_context_find_source_by_id(context, id);
    if (source && from_x_platform_plugin(source->source_funcs)) return source;
  }
  return nullptr;
}

QNativeInterface::QX11Application* toolkit_x11() {
  return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

}  // namespace

bool watch_x11_display_loss(std::function<void()> on_lost) {
  if (g_watch) return false;
  auto* x11 = toolkit_x11();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return false;
  GSource* source = toolkit_x_source(g_main_context_default());
  if (!source) return false;
  g_watch = new DisplayWatch{connection, source->source_funcs, *source->source_funcs, std::move(on_lost)};
  g_watch->stilled.prepare = stilled_prepare;
  g_watch->stilled.check = stilled_check;
  g_watch->stilled.dispatch = stilled_dispatch;
  source->source_funcs = &g_watch->stilled;
  // The toolkit also speaks Xlib on this connection (a flush after each batch
  // of events, its cursors, its titles): there the loss would end the process
  // through Xlib's default handler.
  quiet_x11_display_loss(x11->display());
  return true;
}

bool x11_display_lost() { return g_watch && g_watch->lost; }

}  // namespace nolu::platform
