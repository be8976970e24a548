// Entry point of the window tests. Not the shared Qt test main: the QR sign-in window's web
// engine, loaded later from its module, shares the application's graphics context, which must
// be asked for before the QApplication exists, as the app itself does.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
