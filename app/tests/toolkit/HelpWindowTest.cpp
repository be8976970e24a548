// The help window with real widgets: walking the three pages and stopping at both ends, the
// picture and title of each page in each language, a missing picture, closing.
#include "Locations.h"
#include "Screenshot.h"
#include "ScopedEnvironment.h"
#include "StringTable.h"
#include "TemporaryFolder.h"
#include "showHelpHowToGetUID.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace velquin {
namespace {

using velquin::testsupport::saveScreenshot;
using velquin::testsupport::ScopedEnvironment;
using velquin::testsupport::TemporaryFolder;

// What the window should show in one language; titles[0] belongs to page 1.
struct Language {
    const char* locale;
    const char* suffix;  // of the picture names
    const char* titles[3];
};

// The first entry must stay English: the tests below that install en_US compare against
// kLanguages[0].
const Language kLanguages[] = {
    {"en_US",
     "en",
     {"1. Open the cloud print portal in your web browser and sign in with your company "
      "account.",
      "2. Click your name in the top right corner and choose “My Account”.",
      "3. Your print user ID is the number under “Print user ID”. Type it into the setup "
      "window."}},
    {"zh_CN",
     "zh_CN",
     {"1. 在浏览器中打开云打印门户，并使用公司账号登录。",
      "2. 点击右上角的用户名，然后选择“我的账户”。",
      "3. “打印用户 ID”下方的数字就是您的打印用户 ID，请将其填入设置窗口。"}},
};

class HelpWindowTest : public ::testing::Test {
  protected:
    // Runs even after a failed ASSERT, so the test that needs no string table does not inherit one
    // from the test before it.
    ~HelpWindowTest() override { platform::removeStringTable(); }

    // The window shows page `page` of `language`: its picture, its title and the button states.
    static void expectPage(const showHelpHowToGetUID& window, const Language& language, int page) {
        // Page 2 in Chinese, for example, gives "HelpPage2_zh_CN".
        const QString name = QString("HelpPage%1_%2").arg(page).arg(language.suffix);
        EXPECT_EQ(window.shownImageName(), name);
        const auto path = platform::pathForResource(name.toStdString(), "png", "help");
        // A failed ASSERT leaves only this helper; the calling test goes on with its next step.
        ASSERT_TRUE(path.has_value()) << name.toStdString();
        const QImage expected(QString::fromStdString(*path));
        ASSERT_FALSE(expected.isNull());
        // QImage equality takes the pixel format into account, so the label's picture is first
        // converted to the format of the file's image.
        EXPECT_EQ(window.ImgHelpPage()->pixmap().toImage().convertToFormat(expected.format()),
                  expected)
            << name.toStdString();
        EXPECT_EQ(window.lblTitleHelpPage()->text(), QString::fromUtf8(language.titles[page - 1]));
        // Page 1 disables only the Last button, page 3 only Next, and page 2 leaves both enabled.
        EXPECT_EQ(window.btnLastPage()->isEnabled(), page != 1);
        EXPECT_EQ(window.btnNextPage()->isEnabled(), page != 3);
    }

    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

// One pass per language goes forward from page 1 to 3, pushes against the end, goes back to 1,
// pushes against the start, then steps forward once more to show that the window still responds.
TEST_F(HelpWindowTest, WalksThePagesAndStopsAtBothEndsInEachLanguage) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.locale);
        // The returned suffix proves that the intended table was loaded; with another one, every
        // title and picture check after it would fail.
        ASSERT_EQ(platform::installStringTable(QLocale(language.locale)), language.suffix);
        showHelpHowToGetUID window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        expectPage(window, language, 1);
        for (int page = 1; page <= 3; ++page) {
            // Page 1 was checked before the loop, so only pages 2 and 3 need a click to reach
            // them.
            if (page > 1) {
                click(window.btnNextPage());
                expectPage(window, language, page);
            }
            if (const auto path = saveScreenshot(
                    window, QString("help-page%1-%2").arg(page).arg(language.suffix))) {
                std::printf("screenshot: %s\n", qPrintable(*path));
            }
        }
        // At page 3 Next is disabled; its action does nothing there either.
        click(window.btnNextPage());
        expectPage(window, language, 3);
        // Calls the action directly, because a click on a disabled button never reaches it; this
        // tests the action's own limit at page 3.
        window.clickNextPageButton();
        expectPage(window, language, 3);

        click(window.btnLastPage());
        expectPage(window, language, 2);
        click(window.btnLastPage());
        expectPage(window, language, 1);
        click(window.btnLastPage());
        expectPage(window, language, 1);
        // The same direct call at the other end: the action must not go below page 1 even when the
        // button's state is bypassed.
        window.clickLastPageButton();
        expectPage(window, language, 1);
        click(window.btnNextPage());
        expectPage(window, language, 2);
    }
}

TEST_F(HelpWindowTest, WithoutTheFirstPictureNoPageIsRecognisedAndNextDoesNothing) {
    platform::installStringTable(QLocale("en_US"));
    TemporaryFolder empty;
    // Set after the string table is installed and before the window is built, so the texts are
    // English but the picture lookup meets an empty folder. Being declared after the folder, the
    // variable is restored before the folder is deleted.
    ScopedEnvironment resources("VELQUIN_RESOURCES_DIR", empty.path().string());
    showHelpHowToGetUID window;
    EXPECT_TRUE(window.ImgHelpPage()->pixmap().isNull());
    EXPECT_EQ(window.shownImageName(), "");
    EXPECT_FALSE(window.btnLastPage()->isEnabled());
    // Next is enabled here although clicking it changes nothing: the first title stays, Last
    // remains disabled and no picture appears.
    EXPECT_TRUE(window.btnNextPage()->isEnabled());
    click(window.btnNextPage());
    EXPECT_EQ(window.lblTitleHelpPage()->text(), QString::fromUtf8(kLanguages[0].titles[0]));
    EXPECT_FALSE(window.btnLastPage()->isEnabled());
    EXPECT_TRUE(window.ImgHelpPage()->pixmap().isNull());
}

// Installs no table, so each lookup gives back its key: the title reads "TitleHelpPage1", and the
// picture key matches no file, which leaves the shown name empty.
TEST_F(HelpWindowTest, WithoutAStringTableTheKeysNameThePicturesAndTitles) {
    // The keys stand for themselves: no image is named "FileNameHelpPage1".
    showHelpHowToGetUID window;
    EXPECT_EQ(window.lblTitleHelpPage()->text(), "TitleHelpPage1");
    EXPECT_EQ(window.btnNextPage()->text(), "TitleHelpNextPage");
    EXPECT_EQ(window.shownImageName(), "");
}

TEST_F(HelpWindowTest, CloseButtonClosesTheWindow) {
    platform::installStringTable(QLocale("en_US"));
    showHelpHowToGetUID window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "How to Find Your Print User ID");
    // The button is looked up by its object name; the ASSERT below stops the test before a null
    // pointer is used.
    QPushButton* close = window.findChild<QPushButton*>("btnCloseWindow");
    ASSERT_NE(close, nullptr);
    // The ampersand marks the keyboard shortcut and is part of what text() returns.
    EXPECT_EQ(close->text(), "&Close");
    click(close);
    EXPECT_FALSE(window.isVisible());
}

// The first window is taken to page 3 and is still alive when the second is built, so a page
// number shared between windows would show up here. Neither window needs to be on screen, since
// expectPage reads the widgets' contents.
TEST_F(HelpWindowTest, EachNewWindowStartsAtPageOne) {
    platform::installStringTable(QLocale("en_US"));
    auto first = std::make_unique<showHelpHowToGetUID>();
    click(first->btnNextPage());
    click(first->btnNextPage());
    expectPage(*first, kLanguages[0], 3);
    auto second = std::make_unique<showHelpHowToGetUID>();
    // Destroying the first window before the check also shows that the second does not depend on
    // it.
    first.reset();
    expectPage(*second, kLanguages[0], 1);
}

}  // namespace
}  // namespace velquin
