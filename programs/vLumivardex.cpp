// vLumivardex: the viewer of a collection prepared for CD or DVD.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vLumivardex"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("vLumivardex"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
