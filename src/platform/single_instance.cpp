#include "platform/single_instance.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaMethod>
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

// The socket side of the first copy, on the hand-over thread: it accepts,
// checks, reads and acknowledges, then passes the path to the owner's thread.
class SingleInstance::Listener : public QObject {
 public:
  explicit Listener(SingleInstance* owner) : owner_(owner) {}

  bool listen(const QString& name) {
    server_ = std::make_unique<QLocalServer>();
    // The socket file is created for this user only.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(server_.get(), &QLocalServer::newConnection, this,
                     [this] { onNewConnection(); });
    return server_->listen(name);
  }
  void close() { server_.reset(); }

 private:
  void onNewConnection() {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      if (!peerIsSameUser(s)) {
        s->abort();
        s->deleteLater();
        continue;
      }
      QObject::connect(s, &QLocalSocket::readyRead, this, [this, s] { readRequest(s); });
      QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
      if (s->bytesAvailable()) readRequest(s);
    }
  }

  void readRequest(QLocalSocket* s) {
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
    SingleInstance* owner = owner_;
    QMetaObject::invokeMethod(
        owner, [owner, path] { owner->deliver(path); }, Qt::QueuedConnection);
  }

  SingleInstance* owner_;
  std::unique_ptr<QLocalServer> server_;
};

SingleInstance::SingleInstance(const QString& programDir, QObject* parent)
    : QObject(parent), programDir_(programDir), lock_(QDir(programDir).filePath("quorrel.lock")) {
  // Only a dead owner makes the lock stale, never its age: a copy may run for days.
  lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release() {
  if (listener_) {
    Listener* l = listener_;
    QMetaObject::invokeMethod(
        l, [l] { l->close(); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete listener_;  // its thread has ended
    listener_ = nullptr;
    thread_.reset();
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
  thread_ = std::make_unique<QThread>();
  thread_->setObjectName("hand-over");
  listener_ = new Listener(this);
  listener_->moveToThread(thread_.get());
  thread_->start();
  bool ok = false;
  Listener* l = listener_;
  QMetaObject::invokeMethod(
      l, [l, name, &ok] { ok = l->listen(name); }, Qt::BlockingQueuedConnection);
  return ok;
}

void SingleInstance::deliver(const QString& path) {
  pending_.append(path);
  deliverPending();
}

void SingleInstance::deliverPending() {
  static const QMetaMethod signal = QMetaMethod::fromSignal(&SingleInstance::requestReceived);
  while (!pending_.isEmpty() && isSignalConnected(signal))
    emit requestReceived(pending_.takeFirst());
}

void SingleInstance::connectNotify(const QMetaMethod& signal) {
  // Requests that came while nothing listened (the welcome screen) go out
  // once the receiver is connected, after the connect has completed.
  if (signal == QMetaMethod::fromSignal(&SingleInstance::requestReceived) && !pending_.isEmpty())
    QMetaObject::invokeMethod(
        this, [this] { deliverPending(); }, Qt::QueuedConnection);
}

SingleInstance::Role SingleInstance::start(const QString& absolutePath, int handOverTimeoutMs,
                                           int ackTimeoutMs) {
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
    switch (HandOverToRunningCopy(name, absolutePath, left > 500 ? 500 : (left > 50 ? left : 50),
                                  ackTimeoutMs)) {
      case HandOverResult::Acknowledged: return Role::HandedOver;
      // A copy that took the request but never answered is not waited for
      // again: a second request would open the file twice.
      case HandOverResult::NoAnswer: return Role::Standalone;
      case HandOverResult::NotListening: break;
    }
    QThread::msleep(50);
  } while (t.elapsed() < handOverTimeoutMs);
  return Role::Standalone;
}

HandOverResult HandOverToRunningCopy(const QString& serverName, const QString& path,
                                     int connectTimeoutMs, int ackTimeoutMs) {
  QLocalSocket s;
  s.connectToServer(serverName);
  if (!s.waitForConnected(connectTimeoutMs)) return HandOverResult::NotListening;
  s.write(EncodeHandOverRequest(path));
  // The request is in the socket's buffer now; a stopped copy reads it when
  // it goes on, so from here on it is the answer that is waited for.
  QElapsedTimer t;
  t.start();
  while (s.bytesToWrite() > 0 && s.state() == QLocalSocket::ConnectedState) {
    int left = ackTimeoutMs - static_cast<int>(t.elapsed());
    if (left <= 0) return HandOverResult::NoAnswer;
    s.waitForBytesWritten(left);
  }
  while (s.bytesAvailable() < 1) {
    int left = ackTimeoutMs - static_cast<int>(t.elapsed());
    if (left <= 0 || !s.waitForReadyRead(left)) break;
  }
  QByteArray answer = s.read(1);
  if (answer.size() == 1 && answer[0] == kAck) return HandOverResult::Acknowledged;
  // Closed without an answer: the copy went away or refused us.
  return s.state() == QLocalSocket::ConnectedState ? HandOverResult::NoAnswer
                                                   : HandOverResult::NotListening;
}

bool SendToRunningCopy(const QString& serverName, const QString& path, int timeoutMs) {
  return HandOverToRunningCopy(serverName, path, timeoutMs, timeoutMs) ==
         HandOverResult::Acknowledged;
}

}  // namespace q
