/*
 * Runs a three-page picture guide in its own window. The constructor fills in the texts, wires the
 * buttons and opens page 1; the click slots then move one page at a time through showPage(). No
 * page number is stored: shownImageName_ is the state, and isPageOnDisplay() compares it with the
 * picture name that the string table gives for a page. The three names must therefore differ
 * within a language.
 */
#include "showHelpHowToGetUID.h"

#include "ui_showHelpHowToGetUID.h"

#include "AccessibleWindow.h"
#include "Locations.h"
#include "StringTable.h"
#include "WindowKeys.h"

#include <QPixmap>

#include <array>

namespace velquin {

namespace {

struct HelpPageKeys {
    const char* picture;
    const char* title;
};

constexpr std::array<HelpPageKeys, 3> kPages{{
    {"FileNameHelpPage1", "TitleHelpPage1"},
    {"FileNameHelpPage2", "TitleHelpPage2"},
    {"FileNameHelpPage3", "TitleHelpPage3"},
}};

// The text of a page's picture key: the name of a PNG image in the "help" resources folder.
QString pictureName(int page) {
    // Pages count from 1, the array from 0; at() throws for a page outside 1 to 3.
    return platform::localizedString(kPages.at(page - 1).picture);
}

}  // namespace

showHelpHowToGetUID::showHelpHowToGetUID(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::showHelpHowToGetUID>()) {
    ui_->setupUi(this);
    // With a parent, a QWidget would otherwise be embedded in it; the flag makes it a window of
    // its own.
    setWindowFlag(Qt::Window);
    setWindowTitle(platform::localizedString("TitleHelpWindow"));
    ui_->btnLastPage->setText(platform::localizedString("TitleHelpLastPage"));
    ui_->btnNextPage->setText(platform::localizedString("TitleHelpNextPage"));
    ui_->btnCloseWindow->setText(platform::localizedString("TitleHelpClose"));
    connect(ui_->btnNextPage, &QPushButton::clicked, this,
            &showHelpHowToGetUID::clickNextPageButton);
    connect(ui_->btnLastPage, &QPushButton::clicked, this,
            &showHelpHowToGetUID::clickLastPageButton);
    connect(ui_->btnCloseWindow, &QPushButton::clicked, this,
            &showHelpHowToGetUID::clickCloseWindow);
    // Enter turns the page; Escape closes, as the close button does.
    new platform::WindowKeys(this, ui_->btnNextPage, [this] { clickCloseWindow(); });
    platform::exposeWindowAs(*this, QAccessible::Dialog);
    windowDidLoad();
}

showHelpHowToGetUID::~showHelpHowToGetUID() = default;

QLabel* showHelpHowToGetUID::ImgHelpPage() const {
    return ui_->ImgHelpPage;
}
QLabel* showHelpHowToGetUID::lblTitleHelpPage() const {
    return ui_->lblTitleHelpPage;
}
QPushButton* showHelpHowToGetUID::btnLastPage() const {
    return ui_->btnLastPage;
}
QPushButton* showHelpHowToGetUID::btnNextPage() const {
    return ui_->btnNextPage;
}

void showHelpHowToGetUID::windowDidLoad() {
    showPage(1);
    ui_->btnLastPage->setEnabled(false);
}

void showHelpHowToGetUID::showPage(int page) {
    const QString name = pictureName(page);
    const auto path = platform::pathForResource(name.toStdString(), "png", "help");
    QPixmap picture;
    if (path && picture.load(QString::fromStdString(*path))) {
        ui_->ImgHelpPage->setPixmap(picture);
        shownImageName_ = name;
    } else {
        // Without its picture the page cannot be recognised, so the buttons stop there.
        ui_->ImgHelpPage->clear();
        shownImageName_.clear();
    }
    // The title changes even when the picture failed to load.
    ui_->lblTitleHelpPage->setText(platform::localizedString(kPages.at(page - 1).title));
    // The picture is read out by its page and described by the page's title.
    ui_->ImgHelpPage->setAccessibleName(
        platform::localizedString("HelpAccessiblePicture").arg(page));
    ui_->ImgHelpPage->setAccessibleDescription(ui_->lblTitleHelpPage->text());
}

bool showHelpHowToGetUID::isPageOnDisplay(int page) const {
    // The empty check keeps a failed load from matching a page whose table text is empty.
    return !shownImageName_.isEmpty() && shownImageName_ == pictureName(page);
}

// From page 1 to 2 the Last button becomes usable; from 2 to 3 Next is switched off, and
// clickLastPageButton() undoes each on the way back. With no picture on display neither branch
// applies and the click does nothing.
void showHelpHowToGetUID::clickNextPageButton() {
    if (isPageOnDisplay(1)) {
        showPage(2);
        ui_->btnLastPage->setEnabled(true);
    } else if (isPageOnDisplay(2)) {
        showPage(3);
        ui_->btnNextPage->setEnabled(false);
    }
}

void showHelpHowToGetUID::clickLastPageButton() {
    if (isPageOnDisplay(3)) {
        showPage(2);
        ui_->btnNextPage->setEnabled(true);
    } else if (isPageOnDisplay(2)) {
        showPage(1);
        ui_->btnLastPage->setEnabled(false);
    }
}

void showHelpHowToGetUID::clickCloseWindow() {
    // close() hides the window without resetting it, so a later show() finds the same page.
    close();
}

}  // namespace velquin
