// The reference of the app's start-up benchmark: the smallest Qt Widgets program with a form
// like the setup window's (five line edits and a button), built with the project's flags.
#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QFormLayout(&window);
    for (const char* label : {"Server", "Port", "Proxy", "User", "Print user ID"}) {
        layout->addRow(QString::fromLatin1(label), new QLineEdit(&window));
    }
    layout->addRow(new QPushButton(QStringLiteral("Save"), &window));
    window.show();
    return QApplication::exec();
}
