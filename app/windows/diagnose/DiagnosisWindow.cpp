/*
 * Runs the connection checks on a worker thread and shows, copies or saves what they report. The
 * constructor builds the widgets before it starts the worker, whose finished report returns
 * through the event queue to showReport; that stores it, fills the list and enables Copy and Save.
 * Both buttons render their text afresh from the stored report, which the worker itself never
 * touches. openDiagnosisWindow reuses its window while that is open and otherwise starts a new one
 * with new checks.
 */
#include "DiagnosisWindow.h"

#include "AccessibleWindow.h"
#include "NetworkInterfaces.h"
#include "StringTable.h"
#include "WindowKeys.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velquin {

namespace {

QString text(const char* key) {
    return platform::localizedString(key);
}

// A key's text in the user's language, for the report's sentences.
std::string lookUp(const std::string& key) {
    return platform::localizedString(key.c_str()).toStdString();
}

// Skip leaves the switch instead of returning, so grey also serves a value outside the three
// cases.
QColor outcomeColour(cli::CheckOutcome outcome) {
    switch (outcome) {
        case cli::CheckOutcome::Pass:
            return QColor(0x1b, 0x7f, 0x3b);
        case cli::CheckOutcome::Fail:
            return QColor(0xc0, 0x1c, 0x28);
        case cli::CheckOutcome::Skip:
            break;
    }
    return QColor(0x77, 0x77, 0x77);
}

}  // namespace

DiagnosisWindow::DiagnosisWindow(Runner runner, QWidget* parent)
    : QWidget(parent, Qt::Window), chooser_([](QWidget* owner) {
          // The dialog returns an empty string when the user cancels, which clickSaveButton takes
          // as "do not save".
          return QFileDialog::getSaveFileName(owner, text("DiagnoseSaveTitle"),
                                              QStringLiteral("velquin-diagnosis.txt"));
      }) {
    setWindowTitle(text("DiagnoseTitle"));

    summary_ = new QLabel(this);
    summary_->setText(QStringLiteral("…"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("checkList"));
    list_->setColumnCount(4);
    list_->setRootIsDecorated(false);
    list_->setWordWrap(true);
    list_->setHeaderHidden(true);
    // Hidden from sight, the headers still name the columns for assistive technology.
    list_->setHeaderLabels({text("DiagnoseColumnOutcome"), text("DiagnoseColumnCheck"),
                            text("DiagnoseColumnTime"), text("DiagnoseColumnDetail")});
    list_->setAccessibleName(text("DiagnoseAccessibleList"));
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->header()->setStretchLastSection(true);
    list_->setMinimumSize(860, 430);

    copy_ = new QPushButton(text("DiagnoseCopy"), this);
    save_ = new QPushButton(text("DiagnoseSave"), this);
    close_ = new QPushButton(text("DiagnoseClose"), this);
    copy_->setObjectName(QStringLiteral("buttonCopy"));
    save_->setObjectName(QStringLiteral("buttonSave"));
    close_->setObjectName(QStringLiteral("buttonClose"));
    // There is no report to copy or save until showReport has run, which enables both.
    copy_->setEnabled(false);
    save_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(copy_);
    buttons->addWidget(save_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    connect(copy_, &QPushButton::clicked, this, &DiagnosisWindow::clickCopyButton);
    connect(save_, &QPushButton::clicked, this, &DiagnosisWindow::clickSaveButton);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    // Enter and Escape both close, as the close button does.
    new platform::WindowKeys(this, close_, [this] { close(); });
    platform::exposeWindowAs(*this, QAccessible::Dialog);

    // An empty runner, the default argument, selects the real checks. This has to be settled
    // before the runner is moved into the thread.
    if (!runner) {
        runner = [] { return cli::runDiagnosis([] { return platform::primaryIPv4Address(); }); };
    }
    // The checks wait on the network and the scheduler: off the window's thread. The report is
    // handed back to this thread; the destructor joins the worker before the window goes, and
    // a posted call to a destroyed object is dropped.
    worker_ = std::thread([this, runner = std::move(runner)] {
        // The worker only calls the runner and posts the result. The report is moved into the
        // posted call, so the two threads never share it.
        cli::DiagnosisReport report = runner();
        QMetaObject::invokeMethod(
            this, [this, report = std::move(report)] { showReport(report); }, Qt::QueuedConnection);
    });
}

DiagnosisWindow::~DiagnosisWindow() {
    // The join waits for the runner to return, so destroying the window during the checks takes as
    // long as they still need. A std::thread destroyed while joinable would terminate the program.
    if (worker_.joinable()) {
        worker_.join();
    }
}

void DiagnosisWindow::setSavePathChooser(SavePathChooser chooser) {
    chooser_ = std::move(chooser);
}

void DiagnosisWindow::showReport(const cli::DiagnosisReport& report) {
    report_ = report;
    // Clearing first means a repeated call replaces the rows instead of adding to them.
    list_->clear();
    for (const cli::CheckResult& check : report.checks) {
        // Constructing the item with the list as parent appends it and gives the list ownership,
        // so rows keep the order of the checks.
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, QString::fromStdString(cli::outcomeText(check.outcome, lookUp)));
        item->setForeground(0, outcomeColour(check.outcome));
        QFont bold = item->font(0);
        bold.setBold(true);
        item->setFont(0, bold);
        item->setText(1, QString::fromStdString(check.name));
        item->setText(2, QStringLiteral("%1 ms").arg(check.milliseconds));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        QString detail = QString::fromStdString(cli::detailText(check, lookUp));
        const std::string hint = cli::hintText(check, lookUp);
        if (!hint.empty()) {
            detail += QStringLiteral("\n→ ") + QString::fromStdString(hint);
        }
        item->setText(3, detail);
        item->setToolTip(3, detail);
    }
    // Columns 0 to 2 are fitted once the rows hold their text; column 3, the detail, stretches
    // over the remaining width.
    for (int column = 0; column < 3; ++column) {
        list_->resizeColumnToContents(column);
    }
    summary_->setText(text(report.anyFailed() ? "DiagnoseSummaryFail" : "DiagnoseSummaryPass"));
    copy_->setEnabled(true);
    save_->setEnabled(true);
    // Emitted last, so a listener finds the rows, summary and buttons already up to date.
    emit reportShown();
}

void DiagnosisWindow::clickCopyButton() {
    // The slot is public and can be called before a report exists; the clipboard is then left
    // alone.
    if (report_) {
        QApplication::clipboard()->setText(
            QString::fromStdString(cli::reportText(*report_, lookUp)));
    }
}

bool DiagnosisWindow::saveReport(const QString& path) const {
    if (!report_) {
        return false;
    }
    QFile file(path);
    // Truncate replaces an existing file's content. Without the Text flag, line endings are
    // written unchanged.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const std::string content = cli::reportText(*report_, lookUp);
    return file.write(content.data(), static_cast<qint64>(content.size())) ==
           static_cast<qint64>(content.size());
}

void DiagnosisWindow::clickSaveButton() {
    const QString path = chooser_ ? chooser_(this) : QString();
    if (path.isEmpty()) {
        return;
    }
    // A failure only changes the summary line; the report stays, so Save can be tried again.
    if (!saveReport(path)) {
        summary_->setText(text("DiagnoseSaveFailed"));
    }
}

DiagnosisWindow* openDiagnosisWindow() {
    // The QPointer turns null when the window is deleted, so the next call after a close builds a
    // new one.
    static QPointer<DiagnosisWindow> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto* window = new DiagnosisWindow();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->adjustSize();
    platform::centerWindow(*window);
    window->show();
    open = window;
    return window;
}

}  // namespace velquin
