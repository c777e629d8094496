#pragma once

class QWindow;

namespace nolu::platform {

/// EWMH hints Qt has no flag for. Before the window is mapped they are written
/// to _NET_WM_STATE; afterwards they are asked of the window manager.
void set_x11_skip_taskbar(QWindow* window, bool on);

/// Shows the window on every workspace (_NET_WM_DESKTOP 0xFFFFFFFF and
/// _NET_WM_STATE_STICKY), or only on the current one.
void set_x11_all_workspaces(QWindow* window, bool on);

/// Whom a window's activation is for.
enum class ActivationAsk {
  /// The program on its own: asked as an application, with the time of the
  /// user's last input to the program, so that the window manager's
  /// focus-stealing prevention keeps the keyboard where the user works.
  program,
  /// A window the user asked for, or one that must be in front of all:
  /// asked as a pager asks, which that prevention lets through.
  user,
};

/// Asks the window manager to activate the window, on the toolkit's
/// connection: after every request the program sent before.
void request_x11_activation(QWindow* window, ActivationAsk ask);

/// Starts noting the time of the user's key and button presses in the
/// program's windows (the time an application's activation carries).
void watch_x11_user_input();

/// Names the window a popup menu (_NET_WM_WINDOW_TYPE_POPUP_MENU), as other
/// programs and the desktop tell menus from other override-redirect windows.
void set_x11_popup_menu_type(QWindow* window);

/// Lets the pointer through the frame the window manager put around a
/// click-through window (or stops that): the window's own empty input shape
/// does not reach its frame, which would catch every click.
void set_x11_frame_click_through(QWindow* window, bool on);

}  // namespace nolu::platform
