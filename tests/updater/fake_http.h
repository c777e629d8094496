#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "updater/http_client.h"
#include "updater/updater_builder.h"

// A scripted HTTP transport for the update check: answers by URL, records
// every request; a URL without an answer cannot be connected.
namespace nolu::updater::testing_support {

inline HttpOutcome answer(long status, std::string body = {}) {
  return HttpResponse{status, std::move(body)};
}
inline HttpOutcome body_failure(long status, std::string error) {
  return HttpResponse{status, Error{std::move(error)}};
}
inline HttpOutcome request_failure(std::string error) { return Error{std::move(error)}; }

struct FakeHttp {
  std::map<std::string, HttpOutcome> answers;
  std::vector<HttpGetRequest> asked;

  void on(const std::string& url, HttpOutcome outcome) { answers.insert_or_assign(url, std::move(outcome)); }

  HttpGet get() {
    return [this](const HttpGetRequest& request) -> HttpOutcome {
      asked.push_back(request);
      auto found = answers.find(url_text(request.url));
      if (found == answers.end())
        return Error{"error sending request for url (" + url_text(request.url) +
                     "): Couldn't connect to server"};
      return found->second;
    };
  }

  std::vector<std::string> asked_urls() const {
    std::vector<std::string> urls;
    for (const auto& request : asked) urls.push_back(url_text(request.url));
    return urls;
  }
};

/// A manifest offering `version` under the given platform key.
inline std::string manifest(const std::string& version, const std::string& key = "windows-x86_64",
                            const std::string& extra = "") {
  return R"({"version":")" + version + R"(","notes":"Fixes","pub_date":"2026-01-15T08:30:00.25+08:00",)" +
         extra + R"("platforms":{")" + key + R"(":{"url":"https://dl.example/)" + version +
         R"(.exe","signature":"c2ln"}}})";
}

inline Url url(const std::string& text) { return parse_url(text).value(); }

/// An updater as build_updater makes one for the program (version 1.0.4).
inline Updater test_updater(std::vector<std::string> endpoints, const std::string& current = "1.0.4") {
  Updater updater;
  for (const auto& endpoint : endpoints) updater.endpoints.push_back(url(endpoint));
  updater.config.pubkey = "key";
  updater.config.endpoints = updater.endpoints;
  updater.app_name = "Nolu Moxle";
  updater.extract_path = "/opt/nolu";
  updater.current_version = parse_version(current).value();
  updater.arch = "x86_64";
  updater.main_thread_runner = std::make_shared<const MainThreadRunner>([](std::function<void()> task) {
    task();
    return ok_status();
  });
  return updater;
}

}  // namespace nolu::updater::testing_support
