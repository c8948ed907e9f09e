// One copy of the desktop program per user and program directory.
//
// The first copy holds a lock file in the program directory and listens on a
// local socket in the user's runtime folder. A later start hands its file to
// that copy in one acknowledged message and ends. Only processes of the same
// user may connect: the socket file is the user's alone (and lies in the
// user's private runtime folder), and the peer's user is checked again on
// every connection.
//
// The first copy listens and acknowledges on a thread of its own, so a copy
// busy with long work, a dialog or the welcome screen still answers at once;
// the requests wait until a receiver is connected to requestReceived and
// reach it through the event loop, when the program gets to them.
#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QThread;

namespace q {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Role {
    First,       // holds the lock and listens
    HandedOver,  // a running copy took the request; this one should end
    Standalone,  // the lock is held but nobody answered: run on our own
  };

  explicit SingleInstance(const QString& programDir, QObject* parent = nullptr);
  ~SingleInstance() override;

  // `absolutePath` may be empty (then the running copy only comes to the front).
  // A running copy that took the request but has not acknowledged it yet (it
  // was stopped for a while) is waited for up to `ackTimeoutMs`.
  Role start(const QString& absolutePath, int handOverTimeoutMs = 3000, int ackTimeoutMs = 30000);
  // The socket name for a program directory (a full path in the runtime folder).
  static QString serverNameFor(const QString& programDir);
  QString lockPath() const { return lock_.fileName(); }
  void release();

 signals:
  // A later start asked for `path` (empty: only come to the front). Requests
  // that came before anything was connected are delivered once it is.
  void requestReceived(const QString& path);

 protected:
  void connectNotify(const QMetaMethod& signal) override;

 private:
  class Listener;
  bool listen();
  void deliver(const QString& path);
  void deliverPending();

  QString programDir_;
  QLockFile lock_;
  std::unique_ptr<QThread> thread_;
  Listener* listener_ = nullptr;  // lives on thread_
  QStringList pending_;
};

enum class HandOverResult { Acknowledged, NotListening, NoAnswer };
// Sends one request to the copy listening on `serverName`: NotListening when
// no connection is made within `connectTimeoutMs`, NoAnswer when the copy
// took the request but did not acknowledge it within `ackTimeoutMs`.
HandOverResult HandOverToRunningCopy(const QString& serverName, const QString& path,
                                     int connectTimeoutMs, int ackTimeoutMs);
// True when the copy acknowledged the request within `timeoutMs`.
bool SendToRunningCopy(const QString& serverName, const QString& path, int timeoutMs);

// The request as it travels: "QRL1", u32 length (little-endian), UTF-8 path.
QByteArray EncodeHandOverRequest(const QString& path);
// Decodes a complete request; false while incomplete or when malformed
// (`malformed` tells which).
bool DecodeHandOverRequest(const QByteArray& data, QString& path, bool& malformed);

}  // namespace q
