#pragma once

// The plugin modules of the framework. Each registers one "plugin:<area>|..."
// area; an area a program does not install answers "plugin <area> not available"
// (every area a program needs has its module now). The updater's area is the
// companion's, over updater/ (src/lib/update/updater_area.h).

#include <functional>
#include <string>
#include <vector>

#include "framework/application.h"

namespace nolu::framework {

// ---- single instance ----
using SecondInstanceHandler =
    std::function<void(const AppHandle& app, const std::vector<std::string>& args, const std::string& cwd)>;
/// Claims the per-user instance name of the identifier. When another instance
/// holds it, this start's arguments and folder are handed to it and the result
/// is false once it confirmed: the caller ends the process. An error when the
/// name can neither be held nor handed over: the caller must not run as a
/// second instance. The handler runs on the main thread.
Result<bool> claim_single_instance(Application& app, SecondInstanceHandler on_second_instance);
/// Frees the instance name, runs `start_new` (so the new process starts as a
/// first start) and takes the name back when it fails. Main thread.
Status relaunch_single_instance(const std::function<Status()>& start_new);

// ---- deep link ----
/// Registers "deep-link" (get_current: the deep-link URLs this process started with, or null).
void install_deep_link(Application& app);
/// Hands the deep-link URLs among the arguments to the pages as "deep-link://new-url" (a list).
void deliver_deep_links(const AppHandle& app, const std::vector<std::string>& args);
/// Registers the configured schemes with the desktop (x-scheme-handler).
Status register_deep_link_schemes(const AppHandle& app);

// ---- autostart ----
/// Registers "autostart" (enable, disable, is_enabled) over an XDG autostart entry.
void install_autostart(Application& app, std::vector<std::string> launch_args = {});

// ---- process ----
/// Registers "process" (exit, restart). The restart hands the single-instance name to the new process.
void install_process(Application& app);
/// Starts this program anew with the same arguments and ends this process.
Status restart_process(const AppHandle& app);

// ---- opener ----
/// Registers "opener": http/https/mailto addresses and folders, within the grant scopes.
void install_opener(Application& app);

// ---- path ----
/// Registers "path" (resolve_directory {directory, path?}: a base folder by its number).
void install_path(Application& app);

// ---- dialog ----
/// Registers "dialog" (open {options: {directory, multiple, defaultPath, title}}): the
/// chosen folder or file as text (a list when multiple), null when cancelled.
void install_dialog(Application& app);

// ---- log ----
using LogSink = std::function<void(const std::string& level, const std::string& message)>;
/// Registers "log" (log {level, message}) writing to the program's sink.
void install_log(Application& app, LogSink sink);

}  // namespace nolu::framework
