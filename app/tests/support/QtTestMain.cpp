// Entry point of the Qt test programs: one QApplication for the whole run (widgets need it),
// except when GoogleTest only lists the tests at build time, where no display exists. libcurl
// is started once for the process, as the app does before its first window. As in the app, the
// application shares its graphics context, which a web engine loaded later from a module needs
// and which must be asked for before the QApplication exists.
#include <QApplication>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i) {
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    }
    std::unique_ptr<QApplication> app;
    if (!listing) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        app = std::make_unique<QApplication>(argc, argv);
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    curl_global_cleanup();
    return result;
}
