// Lumivardex: the catalogue of scanned-document collections.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumivardex"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Lumivardex"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
