// One copy of the desktop program per user and program directory.
//
// The first copy holds a lock file in the program directory and listens on a
// local socket in the user's runtime folder. A later start hands its file to
// that copy in one acknowledged message and ends. Only processes of the same
// user may connect.
#pragma once
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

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
  Role start(const QString& absolutePath, int handOverTimeoutMs = 3000);
  // The socket name for a program directory (a full path in the runtime folder).
  static QString serverNameFor(const QString& programDir);
  QString lockPath() const { return lock_.fileName(); }
  void release();

 signals:
  // A later start asked for `path` (empty: only come to the front).
  void requestReceived(const QString& path);

 private:
  void onNewConnection();
  void readRequest(QLocalSocket* s);
  bool listen();

  QString programDir_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> server_;
};

// Sends one request to the copy listening on `serverName`; true when it
// acknowledged it.
bool SendToRunningCopy(const QString& serverName, const QString& path, int timeoutMs);

// The request as it travels: "QRL1", u32 length (little-endian), UTF-8 path.
QByteArray EncodeHandOverRequest(const QString& path);
// Decodes a complete request; false while incomplete or when malformed
// (`malformed` tells which).
bool DecodeHandOverRequest(const QByteArray& data, QString& path, bool& malformed);

}  // namespace q
