// DiagnosisWindow: the Help menu's "Diagnose Connection…". It runs the same checks as
// `velquin --diagnose` on a worker thread (the window stays responsive; the checks may take
// seconds), then shows each check in order with its outcome, the time it took, what it found
// and its hint. Copy puts the report's text on the clipboard; Save writes it to a file.
#pragma once

#include "Diagnosis.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <thread>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace velquin {

class DiagnosisWindow : public QWidget {
    Q_OBJECT

  public:
    using Runner = std::function<cli::DiagnosisReport()>;
    // Chooses where Save writes: a file dialog unless replaced (tests); empty means cancelled.
    using SavePathChooser = std::function<QString(QWidget* parent)>;

    // `runner` runs the checks; by default the app's own with the machine's network address.
    explicit DiagnosisWindow(Runner runner = {}, QWidget* parent = nullptr);
    ~DiagnosisWindow() override;

    void setSavePathChooser(SavePathChooser chooser);

    QTreeWidget* checkList() const { return list_; }
    QLabel* summary() const { return summary_; }
    QPushButton* buttonCopy() const { return copy_; }
    QPushButton* buttonSave() const { return save_; }
    QPushButton* buttonClose() const { return close_; }
    // The report shown, once the checks have run.
    const std::optional<cli::DiagnosisReport>& report() const { return report_; }

    // Writes the report's text to `path`; false when it cannot.
    bool saveReport(const QString& path) const;

  public slots:
    void clickCopyButton();
    void clickSaveButton();

  signals:
    void reportShown();

  private:
    void showReport(const cli::DiagnosisReport& report);

    QTreeWidget* list_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
    SavePathChooser chooser_;
    std::optional<cli::DiagnosisReport> report_;
    std::thread worker_;
};

// Shows the diagnosis window, running the checks afresh, or brings the open one to the front.
// The window deletes itself when it closes.
DiagnosisWindow* openDiagnosisWindow();

}  // namespace velquin
