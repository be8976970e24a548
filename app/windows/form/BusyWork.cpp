#include "BusyWork.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <thread>
#include <vector>

namespace velquin::form {

namespace {

// How often the window looks whether the work is done: well under what a user notices.
constexpr int kPollMilliseconds = 10;

struct WorkState {
    std::stop_source stop;
    std::atomic<bool> done{false};
};

// The strip over the form: indicator, text, Cancel. It keeps itself centred over the form and
// turns a spontaneous close of the window into a Cancel.
class BusyOverlay : public QFrame {
  public:
    BusyOverlay(QWidget& form, const BusyTexts& texts, std::function<void()> cancel)
        : QFrame(&form),
          form_(form),
          window_(form.window()),
          cancel_(std::move(cancel)),
          cancellable_(!texts.cancel.isEmpty()) {
        setObjectName(QString::fromLatin1(kBusyOverlayName));
        setFrameShape(QFrame::StyledPanel);
        setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(this);
        auto* indicator = new QProgressBar(this);
        indicator->setObjectName(QString::fromLatin1(kBusyIndicatorName));
        indicator->setRange(0, 0);  // busy, no known end
        indicator->setTextVisible(false);
        indicator->setAccessibleName(texts.working);
        layout->addWidget(indicator);
        auto* label = new QLabel(texts.working, this);
        layout->addWidget(label);
        if (!texts.cancel.isEmpty()) {
            auto* button = new QPushButton(texts.cancel, this);
            button->setObjectName(QString::fromLatin1(kBusyCancelName));
            connect(button, &QPushButton::clicked, this, [this] { cancel_(); });
            layout->addWidget(button);
        }
        form.installEventFilter(this);
        if (window_ != nullptr && window_ != &form) {
            window_->installEventFilter(this);
        }
        place();
        show();
        raise();
    }
    ~BusyOverlay() override {
        form_.removeEventFilter(this);
        if (window_ != nullptr) {
            window_->removeEventFilter(this);
        }
    }
    // Work that cannot be ended (the copy script) is waited for to its end.
    void cancel() {
        if (cancellable_) {
            cancel_();
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == &form_) {
            place();
        }
        // The title bar's close button ends the wait instead of closing over running work;
        // over work that cannot be ended it does nothing.
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            cancel();
            return true;
        }
        return QFrame::eventFilter(watched, event);
    }

  private:
    void place() {
        const QSize size = sizeHint().boundedTo(form_.size());
        setGeometry((form_.width() - size.width()) / 2, (form_.height() - size.height()) / 2,
                    size.width(), size.height());
    }

    QWidget& form_;
    QPointer<QWidget> window_;
    std::function<void()> cancel_;
    bool cancellable_;
};

}  // namespace

bool runWhileBusy(QWidget& form, const BusyTexts& texts,
                  std::function<void(std::stop_token)> work) {
    auto state = std::make_shared<WorkState>();
    QEventLoop loop;
    bool cancelled = false;
    const auto cancel = [&loop, &cancelled, state] {
        cancelled = true;
        state->stop.request_stop();
        loop.quit();
    };

    // The controls that take input now are disabled while the work runs, and only they are
    // enabled again: a field the window had disabled stays so.
    std::vector<QPointer<QWidget>> disabled;
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isEnabled() && !child->isWindow()) {
            child->setEnabled(false);
            disabled.emplace_back(child);
        }
    }
    auto overlay = std::make_unique<BusyOverlay>(form, texts, cancel);

    std::thread([state, work = std::move(work)] {
        work(state->stop.get_token());
        state->done = true;
    }).detach();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop, state] {
        if (state->done) {
            loop.quit();
        }
    });
    poll.start(kPollMilliseconds);
    // The app's quit ends every event loop; the work is then asked to stop.
    const QMetaObject::Connection quitting = QObject::connect(
        QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, cancel);
    if (!state->done) {
        loop.exec();
    }
    QObject::disconnect(quitting);
    poll.stop();
    const bool completed = state->done && !cancelled;
    if (!completed) {
        state->stop.request_stop();
    }

    overlay.reset();
    for (const QPointer<QWidget>& child : disabled) {
        if (child) {
            child->setEnabled(true);
        }
    }
    return completed;
}

bool isBusy(const QWidget& form) {
    return form.findChild<QFrame*>(QString::fromLatin1(kBusyOverlayName),
                                   Qt::FindDirectChildrenOnly) != nullptr;
}

void cancelBusy(QWidget& form) {
    if (auto* overlay = dynamic_cast<BusyOverlay*>(form.findChild<QFrame*>(
            QString::fromLatin1(kBusyOverlayName), Qt::FindDirectChildrenOnly))) {
        overlay->cancel();
    }
}

}  // namespace velquin::form
