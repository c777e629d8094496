// Response heads and bodies as a server sends them (status lines, interim
// 1xx heads, Content-Length, Location, chunked bodies), read by the
// updater's two HTTP clients: the manifest GET and the package stream. A
// local server answers every request with the input; plain HTTP is allowed
// so that no TLS stands between.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "fuzz_support.h"
#include "updater/http_client.h"
#include "updater/package_download.h"

namespace {

using namespace nolu::updater;

struct Server {
  int listener = -1;
  std::uint16_t port = 0;
  std::mutex mutex;
  std::string response;

  Server() {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      nolu::fuzz::failed("a local listener", __FILE__, __LINE__);
    port = ntohs(address.sin_port);
    std::thread([this] { serve(); }).detach();
  }

  void serve() {
    for (;;) {
      const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      // The request head, then the whole answer; the client may hang up early.
      std::string request;
      char buffer[4096];
      pollfd ready{client, POLLIN, 0};
      while (request.find("\r\n\r\n") == std::string::npos && ::poll(&ready, 1, 2000) > 0) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      std::string answer;
      {
        std::lock_guard lock(mutex);
        answer = response;
      }
      for (std::size_t sent = 0; sent < answer.size();) {
        const ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::shutdown(client, SHUT_WR);
      ::close(client);
    }
  }

  std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port) + std::string(path); }
};

Server& server() {
  static Server* kServer = [] {
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
    http_global_init();
    return new Server();
  }();
  return *kServer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Server& local = server();
  {
    std::lock_guard lock(local.mutex);
    local.response.assign(nolu::fuzz::text_of(data, size));
  }
  HttpGetRequest manifest;
  manifest.url = parse_url(local.url("/update/latest.json")).value();
  manifest.client.timeout = Duration::from_millis(5000);
  manifest.allow_plain_http = true;
  manifest.max_body_bytes = 2048;
  auto answered = curl_http_get(manifest);
  if (answered && answered.value().body) NOLU_FUZZ_CHECK(answered.value().body.value().size() <= 2048);

  PackageStreamRequest package;
  package.url = parse_url(local.url("/update/package")).value();
  package.client.timeout = Duration::from_millis(5000);
  package.allow_plain_http = true;
  std::size_t received = 0;
  const auto outcome = curl_package_stream(
      package,
      [](const PackageStreamHead& head) {
        (void)read_content_length(head.content_length);
        return head.status >= 200 && head.status <= 299;
      },
      [&](std::string_view chunk) {
        received += chunk.size();
        return true;
      });
  NOLU_FUZZ_CHECK(outcome.head_arrived || received == 0);
  return 0;
}
