/*
 * Runs the sign-in program as a child process and reports how it ended. start() launches it,
 * writes the inputs to its standard input and gathers its output in output_; finish() or
 * failToStart() then turns the end into the ended signal, with reported_ keeping a run from being
 * reported twice. process_ is set from start() until that report and marks a run as under way. A
 * process still held at destruction passes to the application object, where endRemaining() can
 * find it.
 */
#include "QRCodeSignInProcess.h"

#include "QRCodeSignInMessages.h"
#include "StringTable.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace velquin {

namespace {

// How long a closing sign-in process gets before it is killed.
constexpr int kCloseGraceMilliseconds = 3000;
// How long the quit waits for a killed one to be gone.
constexpr int kKilledMilliseconds = 1000;
// The name of a process that is ending in the background.
constexpr const char* kEndingName = "qrCodeSignInEnding";

}  // namespace

QRCodeSignInProcess::QRCodeSignInProcess(QString program, QStringList arguments, QObject* parent)
    : QObject(parent), program_(std::move(program)), arguments_(std::move(arguments)) {}

QRCodeSignInProcess::~QRCodeSignInProcess() {
    if (process_) {
        // Disconnected first, so that a later end of the process cannot call into this destroyed
        // object; a run cut short here emits no ended signal.
        process_->disconnect(this);
        endInBackground(process_);
        process_ = nullptr;
    }
}

void QRCodeSignInProcess::endInBackground(QProcess* process) {
    // Nobody waits for it: the process is asked to end, killed when it has not within the
    // grace, and deleted once it has ended. Until then the application keeps it (its own
    // destructor kills what is left at exit).
    process->setParent(QCoreApplication::instance());
    // endRemaining() finds the process by this name among the application's direct children, so
    // the name and the parent set above belong together.
    process->setObjectName(QString::fromLatin1(kEndingName));
    // A process that is not running will not emit finished again, so its deletion cannot wait for
    // that signal.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->terminate();
    QPointer<QProcess> guard = process;
    QTimer::singleShot(kCloseGraceMilliseconds, process, [guard] {
        if (guard && guard->state() != QProcess::NotRunning) {
            guard->kill();
        }
    });
}

void QRCodeSignInProcess::endRemaining() {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    // findChildren() returns a list of its own, so deleting a process, which removes it from the
    // application's children, does not disturb the loop.
    for (QProcess* process : QCoreApplication::instance()->findChildren<QProcess*>(
             QString::fromLatin1(kEndingName), Qt::FindDirectChildrenOnly)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(kKilledMilliseconds);
        }
        // The wait above can emit finished and so queue a deleteLater(); deleting the object now
        // discards that queued call too.
        delete process;
    }
}

bool QRCodeSignInProcess::start(const QRCodeInputs& inputs) {
    if (process_) {
        return false;
    }
    reported_ = false;
    output_.clear();
    process_ = new QProcess(this);
    // Its messages go where the app's go; its output is the result.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process_, &QProcess::readyReadStandardOutput, this, [this] {
        output_ += process_->readAllStandardOutput();
        // The cut leaves one byte above the limit: a single line of 70000 bytes shrinks to 65537,
        // still over 65536, so parseQRCodeResult() refuses it by size instead of parsing a
        // shortened line.
        if (output_.size() > static_cast<qsizetype>(kQRCodeSignInMessageLimit)) {
            output_.truncate(static_cast<qsizetype>(kQRCodeSignInMessageLimit) + 1);
        }
    });
    connect(process_, &QProcess::finished, this, &QRCodeSignInProcess::finish);
    connect(process_, &QProcess::errorOccurred, this, &QRCodeSignInProcess::failToStart);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (const QString language = platform::installedStringTableLanguage(); !language.isEmpty()) {
        environment.insert(QString::fromLatin1(kQRCodeSignInLanguageVariable), language);
    }
    process_->setProcessEnvironment(environment);
    process_->start(program_, arguments_);
    // A process that is still starting passes this test as well. QProcess buffers the message and
    // closes the channel only after it is written, and that end of input tells the reader the
    // message is complete.
    if (process_->state() != QProcess::NotRunning) {
        const std::string message = qrCodeInputsJson(inputs);
        process_->write(message.data(), static_cast<qint64>(message.size()));
        process_->closeWriteChannel();
    }
    return true;
}

bool QRCodeSignInProcess::isRunning() const {
    return process_ != nullptr;
}

qint64 QRCodeSignInProcess::processId() const {
    return process_ ? process_->processId() : 0;
}

// Only asks the process to end: process_ stays set and isRunning() stays true until finish() has
// reported.
void QRCodeSignInProcess::close() {
    if (!process_ || process_->state() == QProcess::NotRunning) {
        return;
    }
    process_->terminate();
    // The timer watches this run's process and not the member, so a new run started within the
    // three seconds is not killed by the old timer.
    QPointer<QProcess> process = process_;
    QTimer::singleShot(kCloseGraceMilliseconds, this, [process] {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill();
        }
    });
}

void QRCodeSignInProcess::failToStart(QProcess::ProcessError error) {
    // Other errors, such as a crash, are left to finish(); after FailedToStart no finished signal
    // follows, so that one must be reported here.
    if (error != QProcess::FailedToStart || reported_) {
        return;
    }
    reported_ = true;
    const QString detail = process_->errorString();
    process_->deleteLater();
    process_ = nullptr;
    emit ended(Ending::Failed, {}, detail);
}

void QRCodeSignInProcess::finish(int exitCode, QProcess::ExitStatus status) {
    if (reported_ || !process_) {
        return;
    }
    reported_ = true;
    output_ += process_->readAllStandardOutput();
    // Deleted later because the process is still emitting the signal that led here. process_ is
    // cleared before ended is emitted, so a receiver can call start() again at once.
    process_->deleteLater();
    process_ = nullptr;

    // Checked before the exit code, which means nothing after a crash.
    if (status == QProcess::CrashExit) {
        emit ended(Ending::Failed, {}, QStringLiteral("the sign-in process crashed"));
        return;
    }
    if (exitCode == kQRCodeSignInModuleMissing) {
        emit ended(Ending::ModuleMissing, {}, {});
        return;
    }
    if (exitCode != 0) {
        emit ended(Ending::Failed, {},
                   QStringLiteral("the sign-in process exited with status %1").arg(exitCode));
        return;
    }
    // Status 0 with no output is a window closed without OK, not a failure.
    if (output_.isEmpty()) {
        emit ended(Ending::NoResult, {}, {});
        return;
    }
    const auto result = parseQRCodeResult(
        std::string_view(output_.constData(), static_cast<std::size_t>(output_.size())));
    if (!result) {
        emit ended(Ending::Failed, {}, QStringLiteral("the sign-in process wrote no valid result"));
        return;
    }
    emit ended(Ending::SignedIn, *result, {});
}

}  // namespace velquin
