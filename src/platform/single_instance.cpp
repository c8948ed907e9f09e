#include "platform/single_instance.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace q {
namespace {

constexpr char kMagic[4] = {'Q', 'R', 'L', '1'};
constexpr quint32 kMaxPathBytes = 64 * 1024;
constexpr char kAck = 0x06;

// The connecting process must belong to the same user as this one.
bool peerIsSameUser(QLocalSocket* s) {
  struct ucred cred {};
  socklen_t len = sizeof cred;
  auto fd = static_cast<int>(s->socketDescriptor());
  if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == getuid();
}

}  // namespace

QByteArray EncodeHandOverRequest(const QString& path) {
  QByteArray utf8 = path.toUtf8();
  QByteArray out(kMagic, 4);
  auto n = static_cast<quint32>(utf8.size());
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((n >> (8 * i)) & 0xFF));
  out.append(utf8);
  return out;
}

bool DecodeHandOverRequest(const QByteArray& data, QString& path, bool& malformed) {
  malformed = false;
  for (int i = 0; i < 4 && i < data.size(); ++i)
    if (data[i] != kMagic[i]) return !(malformed = true);
  if (data.size() < 8) return false;
  quint32 n = 0;
  for (int i = 0; i < 4; ++i)
    n |= static_cast<quint32>(static_cast<uint8_t>(data[4 + i])) << (8 * i);
  if (n > kMaxPathBytes) return !(malformed = true);
  if (static_cast<quint32>(data.size()) < 8 + n) return false;
  if (static_cast<quint32>(data.size()) > 8 + n) return !(malformed = true);
  path = QString::fromUtf8(data.constData() + 8, static_cast<qsizetype>(n));
  return true;
}

SingleInstance::SingleInstance(const QString& programDir, QObject* parent)
    : QObject(parent), programDir_(programDir), lock_(QDir(programDir).filePath("quorrel.lock")) {
  // Only a dead owner makes the lock stale, never its age: a copy may run for days.
  lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release() {
  if (server_) {
    server_->close();
    server_.reset();
  }
  if (lock_.isLocked()) lock_.unlock();
}

QString SingleInstance::serverNameFor(const QString& programDir) {
  QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  QByteArray key =
      QCryptographicHash::hash(QDir::cleanPath(programDir).toUtf8(), QCryptographicHash::Sha1)
          .toHex()
          .left(16);
  return QDir(runtime).filePath("quorrel-" + QString::fromLatin1(key) + ".sock");
}

bool SingleInstance::listen() {
  QString name = serverNameFor(programDir_);
  // We hold the lock, so a socket file left behind is from a copy that died.
  QLocalServer::removeServer(name);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
  return server_->listen(name);
}

SingleInstance::Role SingleInstance::start(const QString& absolutePath, int handOverTimeoutMs) {
  QDir().mkpath(programDir_);
  if (lock_.tryLock(0)) {
    listen();
    return Role::First;
  }
  if (lock_.error() != QLockFile::LockFailedError) return Role::Standalone;
  // The first copy may still be starting; give it a moment to listen.
  QString name = serverNameFor(programDir_);
  QElapsedTimer t;
  t.start();
  do {
    int left = handOverTimeoutMs - static_cast<int>(t.elapsed());
    if (SendToRunningCopy(name, absolutePath, left > 500 ? 500 : (left > 50 ? left : 50)))
      return Role::HandedOver;
    QThread::msleep(50);
  } while (t.elapsed() < handOverTimeoutMs);
  return Role::Standalone;
}

void SingleInstance::onNewConnection() {
  while (QLocalSocket* s = server_->nextPendingConnection()) {
    if (!peerIsSameUser(s)) {
      s->abort();
      s->deleteLater();
      continue;
    }
    connect(s, &QLocalSocket::readyRead, this, [this, s] { readRequest(s); });
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    if (s->bytesAvailable()) readRequest(s);
  }
}

void SingleInstance::readRequest(QLocalSocket* s) {
  QByteArray data = s->property("q_buffer").toByteArray() + s->readAll();
  s->setProperty("q_buffer", data);
  QString path;
  bool malformed = false;
  if (!DecodeHandOverRequest(data, path, malformed)) {
    if (malformed) s->abort();
    return;
  }
  s->write(&kAck, 1);
  s->flush();
  s->disconnectFromServer();
  emit requestReceived(path);
}

bool SendToRunningCopy(const QString& serverName, const QString& path, int timeoutMs) {
  QLocalSocket s;
  s.connectToServer(serverName);
  if (!s.waitForConnected(timeoutMs)) return false;
  s.write(EncodeHandOverRequest(path));
  if (!s.waitForBytesWritten(timeoutMs)) return false;
  QElapsedTimer t;
  t.start();
  while (s.bytesAvailable() < 1) {
    int left = timeoutMs - static_cast<int>(t.elapsed());
    if (left <= 0 || !s.waitForReadyRead(left)) break;
  }
  QByteArray answer = s.read(1);
  return answer.size() == 1 && answer[0] == kAck;
}

}  // namespace q
