#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>

#include "framework/json_text.h"
#include "framework/plugins/plugins.h"

namespace nolu::framework {

namespace {

QPointer<QLocalServer> g_server;

std::string instance_socket_path(const std::string& identifier) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path folder = (runtime && *runtime) ? runtime : QDir::tempPath().toStdString();
  std::string name = identifier + "-" + std::to_string(::getuid()) + ".instance";
  return (folder / name).string();
}

/// Serialises the claim between two starts at the same moment.
class ClaimLock {
 public:
  explicit ClaimLock(const std::string& path)
      : fd_(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~ClaimLock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

bool hand_over(const QString& name, const std::vector<std::string>& args) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(1000)) return false;
  nlohmann::json message = {{"args", args}, {"cwd", QDir::currentPath().toStdString()}};
  socket.write(json_to_qstring(message).toUtf8() + "\n");
  socket.flush();
  // A flush that wrote everything leaves nothing to wait for, and waiting would then report failure.
  bool sent = socket.bytesToWrite() == 0 || socket.waitForBytesWritten(2000);
  socket.disconnectFromServer();
  return sent;
}

}  // namespace

Result<bool> claim_single_instance(Application& app, SecondInstanceHandler on_second_instance) {
  AppHandle handle = app.handle();
  std::string path = instance_socket_path(handle.context().identifier);
  QString name = QString::fromStdString(path);
  ClaimLock lock(path);
  if (hand_over(name, handle.args())) return false;

  QLocalServer::removeServer(name);  // a socket left by a crashed instance
  auto* server = new QLocalServer(QCoreApplication::instance());
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) {
    std::string error = server->errorString().toStdString();
    delete server;
    return fail("single instance: cannot listen on " + path + ": " + error);
  }
  g_server = server;
  QObject::connect(server, &QLocalServer::newConnection, server, [server, handle, on_second_instance] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, handle, on_second_instance] {
        if (!socket->canReadLine()) return;
        auto message = json_from_qstring(QString::fromUtf8(socket->readLine()));
        socket->disconnectFromServer();
        std::vector<std::string> args;
        if (message.is_object() && message["args"].is_array())
          for (const auto& arg : message["args"])
            if (arg.is_string()) args.push_back(arg.get<std::string>());
        std::string cwd =
            message.is_object() && message["cwd"].is_string() ? message["cwd"].get<std::string>() : "";
        if (on_second_instance) on_second_instance(handle, args, cwd);
      });
    }
  });
  return true;
}

void release_single_instance() {
  if (g_server) {
    g_server->close();
    delete g_server;
  }
}

}  // namespace nolu::framework
