// One windowed app per user session and executable. The first launch listens on a local socket
// in the user's private runtime folder, named after the executable's role and the session; a
// later launch of the same executable connects, asks
// the first to bring its window to the front and ends. The commands without windows
// (--configure, --diagnose) never come here. Without a private runtime folder every launch runs
// on its own, as without this guard.
#pragma once

#include "CommandLineMain.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;

namespace velquin {

class SingleInstance : public QObject {
    Q_OBJECT

  public:
    enum class Claim {
        First,       // this launch runs the windows and answers later ones
        HandedOver,  // another launch runs; it was asked to show its window: end now
        Alone,       // no socket could be set up: run without the guard
    };

    // The socket for this executable, user and session: "<runtime folder>/<name>-<session>.socket",
    // where the name is the role's executable ("velquin", "velquin-demo": a running app never
    // answers for a demo launch, nor the demo for the app), the runtime folder is
    // $XDG_RUNTIME_DIR (else /run/user/<uid>) when it is the user's own and closed to others, and
    // the session is $XDG_SESSION_ID, else the display's name. Nothing without such a folder.
    static std::optional<QString> socketPath(AppRole role);

    explicit SingleInstance(AppRole role, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Decides, under a lock beside the socket (two launches at once: one runs), whether this
    // launch is the first; when it is, `showWindow` runs on every later launch.
    Claim claim(std::function<void()> showWindow);

  private:
    void answer();

    AppRole role_;
    std::function<void()> showWindow_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace velquin
