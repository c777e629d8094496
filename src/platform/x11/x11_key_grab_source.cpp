#include "platform/x11/x11_key_grab_source.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
// Xlib names its return code type with a macro that hides ours.
#undef Status

#include "platform/hotkey_keys.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_wait.h"
#include "platform/x11/x11_xlib_display.h"

namespace nolu::platform {

namespace {

constexpr unsigned kModifierBits =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

// One grabbed combination and the (keycode, modifiers) variants held for it.
struct Grab {
  KeyCombo combo;
  KeyCode keycode = 0;
  unsigned modifiers = 0;  // the X mask of the combination, without lock keys
  std::vector<unsigned> variants;
};

class X11KeyGrabSource : public KeyGrabSource {
 public:
  explicit X11KeyGrabSource(std::string display_name) : display_name_(std::move(display_name)) {
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  }
  ~X11KeyGrabSource() override {
    if (wake_fd_ >= 0) close(wake_fd_);
  }

  Status run(const KeyGrabHandlers& handlers) override;

  bool grab(int id, KeyCombo combo) override {
    if (!display_) return false;
    ungrab(id);
    Grab grab{combo, key_for(combo.key), x_modifier_mask(combo.modifiers), {}};
    if (grab.keycode == 0 || !take_variants(grab)) return false;
    grabs_[id] = std::move(grab);
    return true;
  }

  void ungrab(int id) override {
    auto found = grabs_.find(id);
    if (found == grabs_.end()) return;
    release_variants(found->second);
    grabs_.erase(found);
  }

  void wake() override { signal_wake(); }

  void stop() override {
    stopped_.store(true);
    signal_wake();
  }

 private:
  void signal_wake() {
    if (wake_fd_ < 0) return;
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wake_fd_, &one, sizeof one);
  }

  KeyCode key_for(std::uint32_t vk) {
    auto lookup = x_key_for_virtual_key(vk);
    if (!lookup) return 0;
    if (lookup->keysym != 0) return XKeysymToKeycode(display_, lookup->keysym);
    return keycode_named(lookup->xkb_name);
  }

  KeyCode keycode_named(std::string_view name) {
    XkbDescPtr desc = XkbGetMap(display_, 0, XkbUseCoreKbd);
    if (!desc) return 0;
    KeyCode found = 0;
    if (XkbGetNames(display_, XkbKeyNamesMask, desc) == Success && desc->names && desc->names->keys) {
      for (int code = desc->min_key_code; code <= desc->max_key_code && found == 0; ++code) {
        const char* key = desc->names->keys[code].name;
        if (std::string_view(key, strnlen(key, XkbKeyNameLength)) == name) found = static_cast<KeyCode>(code);
      }
    }
    XkbFreeKeyboard(desc, 0, True);
    return found;
  }

  // The modifier that Num Lock sets on this keyboard; 0 when it has none.
  unsigned read_num_lock_mask() {
    const KeyCode num_lock = XKeysymToKeycode(display_, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display_);
    unsigned mask = 0;
    if (map && num_lock != 0) {
      for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
          if (map->modifiermap[modifier * map->max_keypermod + i] == num_lock) {
            mask = 1u << modifier;
            break;
          }
        }
      }
    }
    if (map) XFreeModifiermap(map);
    return mask;
  }

  // Every variant or none: a variant another client holds undoes the ones taken before it.
  bool take_variants(Grab& grab) {
    std::vector<unsigned> wanted{grab.modifiers, grab.modifiers | LockMask};
    if (num_lock_mask_ != 0 && num_lock_mask_ != LockMask) {
      wanted.push_back(grab.modifiers | num_lock_mask_);
      wanted.push_back(grab.modifiers | num_lock_mask_ | LockMask);
    }
    for (unsigned modifiers : wanted) {
      xcb_void_cookie_t cookie = xcb_grab_key_checked(connection_, 0, static_cast<xcb_window_t>(root_),
                                                      static_cast<std::uint16_t>(modifiers), grab.keycode,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
      if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
        std::free(error);
        release_variants(grab);
        return false;
      }
      grab.variants.push_back(modifiers);
    }
    return true;
  }

  // Waits for the server, so that a combination given back is free for other clients on return.
  void release_variants(Grab& grab) {
    std::vector<xcb_void_cookie_t> cookies;
    for (unsigned modifiers : grab.variants)
      cookies.push_back(xcb_ungrab_key_checked(connection_, grab.keycode, static_cast<xcb_window_t>(root_),
                                               static_cast<std::uint16_t>(modifiers)));
    grab.variants.clear();
    for (xcb_void_cookie_t cookie : cookies) std::free(xcb_request_check(connection_, cookie));
  }

  // The keys may have moved: each combination is taken again on its key of the new mapping.
  void regrab_all() {
    for (auto& [id, grab] : grabs_) release_variants(grab);
    num_lock_mask_ = read_num_lock_mask();
    for (auto& [id, grab] : grabs_) {
      grab.keycode = key_for(grab.combo.key);
      if (grab.keycode != 0) (void)take_variants(grab);
    }
    // Keys held now keep their keycodes: their releases still end their presses.
  }

  void handle(XEvent& event, const KeyGrabHandlers& handlers);
  bool is_auto_repeat_release(const XKeyEvent& release);

  std::string display_name_;
  int wake_fd_ = -1;
  std::atomic<bool> stopped_{false};

  // Valid while `run` runs, on its thread.
  Display* display_ = nullptr;
  xcb_connection_t* connection_ = nullptr;
  Window root_ = 0;
  int xkb_event_base_ = -1;
  bool detectable_repeat_ = false;  // the server reports a held key as presses alone
  unsigned num_lock_mask_ = 0;
  std::map<int, Grab> grabs_;
  // A held key and the grab its press activated; its release is reported even once that grab is gone.
  struct Pressed {
    int id;
    std::uint32_t key;
  };
  std::map<KeyCode, Pressed> pressed_;
};

// Where the server does not report a held key as presses alone, a repeat is
// a release followed at once by a press of the same key at the same time.
bool X11KeyGrabSource::is_auto_repeat_release(const XKeyEvent& release) {
  // Elsewhere the guess would take a quick release and press for a repeat.
  if (detectable_repeat_) return false;
  if (XEventsQueued(display_, QueuedAfterReading) == 0) return false;
  XEvent next;
  XPeekEvent(display_, &next);
  return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
}

void X11KeyGrabSource::handle(XEvent& event, const KeyGrabHandlers& handlers) {
  if (xkb_event_base_ >= 0 && event.type == xkb_event_base_) {
    const auto* xkb = reinterpret_cast<const XkbAnyEvent*>(&event);
    if (xkb->xkb_type == XkbMapNotify || xkb->xkb_type == XkbNewKeyboardNotify) regrab_all();
    return;
  }
  if (event.type == MappingNotify) {
    XRefreshKeyboardMapping(&event.xmapping);
    if (event.xmapping.request != MappingPointer) regrab_all();
    return;
  }
  if (event.type == KeyPress) {
    const unsigned state = event.xkey.state & kModifierBits & ~(LockMask | num_lock_mask_);
    for (const auto& [id, grab] : grabs_) {
      if (grab.keycode != event.xkey.keycode || grab.modifiers != state || grab.variants.empty()) continue;
      pressed_[grab.keycode] = Pressed{id, grab.combo.key};
      handlers.key(GrabbedKey{id, true, grab.combo.key, windows_modifier_bits(state)});
      return;
    }
    // The repeat of a held key whose modifiers changed meanwhile; other keys during a grab are dropped.
    if (auto held = pressed_.find(static_cast<KeyCode>(event.xkey.keycode)); held != pressed_.end())
      handlers.key(GrabbedKey{held->second.id, true, held->second.key, windows_modifier_bits(state)});
    return;
  }
  if (event.type == KeyRelease) {
    auto held = pressed_.find(static_cast<KeyCode>(event.xkey.keycode));
    if (held == pressed_.end() || is_auto_repeat_release(event.xkey)) return;
    const Pressed pressed = held->second;
    pressed_.erase(held);
    const unsigned state = event.xkey.state & kModifierBits & ~(LockMask | num_lock_mask_);
    handlers.key(GrabbedKey{pressed.id, false, pressed.key, windows_modifier_bits(state)});
  }
}

Status X11KeyGrabSource::run(const KeyGrabHandlers& handlers) {
  if (wake_fd_ < 0) return fail("Io(\"eventfd: " + std::string(std::strerror(errno)) + "\")");
  display_ = open_x11_display(display_name_);
  if (!display_) {
    return fail(missing_display_error(display_name_));
  }
  connection_ = XGetXCBConnection(display_);
  root_ = DefaultRootWindow(display_);

  int xkb_opcode, xkb_error, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (XkbQueryExtension(display_, &xkb_opcode, &xkb_event_base_, &xkb_error, &major, &minor)) {
    Bool supported = False;
    detectable_repeat_ = XkbSetDetectableAutoRepeat(display_, True, &supported) && supported;
    const unsigned long changes = XkbNewKeyboardNotifyMask | XkbMapNotifyMask;
    XkbSelectEvents(display_, XkbUseCoreKbd, changes, changes);
  } else {
    xkb_event_base_ = -1;
  }
  num_lock_mask_ = read_num_lock_mask();
  XSync(display_, False);

  if (handlers.ready) handlers.ready();
  const int x_fd = ConnectionNumber(display_);
  Status result = ok_status();
  while (!stopped_.load()) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      handle(event, handlers);
    }
    XFlush(display_);
    Result<bool> woken = wait_for_x_or_wake(x_fd, wake_fd_);
    if (!woken) {
      result = fail(woken.error());
      break;
    }
    if (woken.value() && !stopped_.load() && handlers.wake) handlers.wake();
  }
  // Closing the connection gives every grab back.
  grabs_.clear();
  pressed_.clear();
  close_x11_display(display_);
  display_ = nullptr;
  connection_ = nullptr;
  return result;
}

}  // namespace

std::unique_ptr<KeyGrabSource> make_x11_key_grab_source(std::string display_name) {
  return std::make_unique<X11KeyGrabSource>(std::move(display_name));
}

}  // namespace nolu::platform
