#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "PathUnit.h"

TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/lv-test-XXXXXX")) {}

QString TempDir::winPath() const {
    QString p = PathUnit::fromNative(dir_.path());
    return p.endsWith(u'\\') ? p : p + u'\\';
}

QString TempDir::winFile(const QString& relative) const {
    return PathUnit::fromNative(file(relative));
}

QString TempDir::write(const QString& relative, const QByteArray& bytes) const {
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return p;
}

QString TempDir::mkdir(const QString& relative) const {
    const QString p = file(relative);
    QDir().mkpath(p);
    return p;
}

QByteArray TempDir::read(const QString& relative) const {
    QFile f(file(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
