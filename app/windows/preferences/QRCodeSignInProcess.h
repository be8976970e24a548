// The QR sign-in window in a process of its own. The web engine cannot be shut down and started
// again inside one process, so the preferences window starts the app's sign-in mode (or the
// program a test names) for each sign-in: when that process ends, the web engine and all its
// helper processes end with it and the app keeps none of their memory.
//
// The inputs go to the process's standard input, the result comes back on its standard output
// (QRCodeSignInMessages.h). The process is ended when this object closes it or is destroyed,
// and the sign-in process ends itself when the app dies.
#pragma once

#include "QRCodeSignInMessages.h"
#include "QRCodeWindow.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace velquin {

class QRCodeSignInProcess : public QObject {
    Q_OBJECT

  public:
    // How the sign-in process ended, for the one that started it.
    enum class Ending {
        SignedIn,       // OK: the result is valid
        NoResult,       // closed without OK, or ended by the opener
        ModuleMissing,  // the QR module could not be loaded
        Failed,         // could not start, crashed, or exited with an unknown status or output
    };

    QRCodeSignInProcess(QString program, QStringList arguments, QObject* parent = nullptr);
    // Ends a running sign-in process in the background (SIGTERM, SIGKILL after a grace); the
    // caller never waits for it.
    ~QRCodeSignInProcess() override;

    // Kills the sign-in processes still ending in the background and waits (briefly) for
    // them: for the app's quit, which must not leave one behind.
    static void endRemaining();

    // Starts the process and hands it `inputs`; false when a process of this object still runs.
    bool start(const QRCodeInputs& inputs);
    bool isRunning() const;
    qint64 processId() const;
    // Asks the sign-in window to close, as its close button would: it writes nothing back.
    void close();

  signals:
    // Once per start, on this object's thread. `result` is set for SignedIn only; `detail` says
    // what went wrong for Failed.
    void ended(Ending ending, const QRCodeSignInResult& result, const QString& detail);

  private:
    void finish(int exitCode, QProcess::ExitStatus status);
    void failToStart(QProcess::ProcessError error);
    // Ends the process without waiting for it: SIGTERM, then SIGKILL after a grace.
    static void endInBackground(QProcess* process);

    QString program_;
    QStringList arguments_;
    QProcess* process_ = nullptr;
    QByteArray output_;
    bool reported_ = false;
};

}  // namespace velquin
