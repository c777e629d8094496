#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

extern char** environ;

// The local stand-in service (tools/standin) as its own process, with the
// build's test keys: its update listener serves HTTPS on a free port.
namespace nolu::updater::testing_support {

class StandinProcess {
 public:
  /// Starts `node main.mjs --port 0 --keys <keys_dir>` and waits for its ports.
  explicit StandinProcess(const std::string& keys_dir) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {"node", NOLU_STANDIN_MAIN, "--port", "0", "--keys", keys_dir};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, "node", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* output = fdopen(out[0], "r");
    char line[256];
    while (pid_ > 0 && output && std::fgets(line, sizeof line, output)) {
      std::sscanf(line, "nolu-standin tls-port=%d", &tls_port_);
      if (std::sscanf(line, "nolu-standin port=%d", &port_) == 1) break;
    }
    // The rest of its output is not read: keep the pipe open so that writes never fail.
    output_ = output;
  }

  ~StandinProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (output_) std::fclose(output_);
  }

  StandinProcess(const StandinProcess&) = delete;
  StandinProcess& operator=(const StandinProcess&) = delete;

  bool running() const { return port_ > 0 && tls_port_ > 0; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string tls_origin() const { return "https://127.0.0.1:" + std::to_string(tls_port_); }
  std::string manifest_url() const { return tls_origin() + "/update/latest.json"; }

  /// Calls a test control; POST with a body, GET without.
  nlohmann::json control(const std::string& name, const nlohmann::json& body = nullptr) const {
    const std::string url = origin() + "/__standin/" + name;
    const std::string text = body.is_null() ? std::string() : body.dump();
    std::string reply;
    CURL* curl = curl_easy_init();
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    if (!body.is_null()) {
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, text.c_str());
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
          static_cast<std::string*>(user)->append(data, size * count);
          return size * count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return nlohmann::json::parse(reply, nullptr, false);
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int tls_port_ = 0;
  FILE* output_ = nullptr;
};

}  // namespace nolu::updater::testing_support
