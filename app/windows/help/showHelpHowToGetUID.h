// showHelpHowToGetUID: the help window that shows, in three pages of one picture and one
// title each, where users find their print user ID. Pictures and titles are named through
// the string table, so each language gets its own.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace Ui {
class showHelpHowToGetUID;
}

namespace velquin {

class showHelpHowToGetUID : public QWidget {
    Q_OBJECT

  public:
    // Loads the window from its layout and shows page 1. The window is not modal.
    explicit showHelpHowToGetUID(QWidget* parent = nullptr);
    ~showHelpHowToGetUID() override;

    // Outlets of the layout.
    QLabel* ImgHelpPage() const;
    QLabel* lblTitleHelpPage() const;
    QPushButton* btnLastPage() const;
    QPushButton* btnNextPage() const;

    // The name of the image on display; empty when none could be loaded.
    QString shownImageName() const { return shownImageName_; }

  public slots:
    void clickNextPageButton();
    void clickLastPageButton();
    void clickCloseWindow();

  private:
    void windowDidLoad();
    void showPage(int page);
    bool isPageOnDisplay(int page) const;

    std::unique_ptr<Ui::showHelpHowToGetUID> ui_;
    QString shownImageName_;
};

}  // namespace velquin
