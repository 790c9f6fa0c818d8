#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QWidget>

#include <sys/resource.h>

#include <csignal>

#include "PathUnit.h"
#include "Rtf.h"

DiskFull::DiskFull(long maxBytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    old_ = lim.rlim_cur;
    lim.rlim_cur = static_cast<rlim_t>(maxBytes);
    setrlimit(RLIMIT_FSIZE, &lim);
}

DiskFull::~DiskFull() {
    rlimit lim{};
    getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = static_cast<rlim_t>(old_);
    setrlimit(RLIMIT_FSIZE, &lim);
    std::signal(SIGXFSZ, oldHandler_);
}

TestDir::TestDir() : dir_(QDir::tempPath() + QStringLiteral("/lv-test-XXXXXX")) {}

QString TestDir::winPath() const {
    QString p = PathUnit::fromNative(dir_.path());
    return p.endsWith(u'\\') ? p : p + u'\\';
}

QString TestDir::winFile(const QString& relative) const {
    return PathUnit::fromNative(file(relative));
}

QString TestDir::write(const QString& relative, const QByteArray& bytes) const {
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return p;
}

QString TestDir::mkdir(const QString& relative) const {
    const QString p = file(relative);
    QDir().mkpath(p);
    return p;
}

QByteArray TestDir::read(const QString& relative) const {
    QFile f(file(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray RtfWithProtectedStatements(const QString& text) {
    QTextDocument doc;
    QTextCursor c(&doc);
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'[', at);
        const qsizetype close = open >= 0 ? text.indexOf(u']', open) : -1;
        if (close < 0) {
            c.insertText(text.mid(at), QTextCharFormat());
            break;
        }
        c.insertText(text.mid(at, open - at), QTextCharFormat());
        QTextCharFormat p;
        p.setProperty(Rtf::ProtectedProperty, true);
        c.insertText(text.mid(open, close - open + 1), p);
        at = close + 1;
    }
    return Rtf::Write(&doc);
}

void Settle(int ms) { SettleUntil(ms, [] { return false; }); }

bool SettleUntil(int timeoutMs, const std::function<bool()>& condition) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QApplication::processEvents();
        if (condition()) return true;
        QThread::msleep(20);
    }
    return condition();
}

bool SettleFrames(const QList<QWidget*>& windows) {
    QList<QRect> last;
    return SettleHolding(30000, [&] {
        QList<QRect> now;
        bool framed = true;
        for (const QWidget* w : windows) {
            now << w->frameGeometry();
            framed = framed && w->isVisible() && w->frameGeometry() != w->geometry();
        }
        const bool steady = framed && now == last;
        last = now;
        return steady;
    });
}

bool SettleHolding(int timeoutMs, const std::function<bool()>& condition) {
    QElapsedTimer held;
    return SettleUntil(timeoutMs, [&] {
        if (!condition()) {
            held.invalidate();
            return false;
        }
        if (!held.isValid()) held.start();
        return held.elapsed() >= 1000;
    });
}

QStringList Utf8List(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* s : items) out << QString::fromUtf8(s);
    return out;
}
