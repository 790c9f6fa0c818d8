// Test support: temporary directories and small file helpers. Every test
// process runs with HOME, the XDG directories and the machine settings
// store in a temporary directory of its own (see TestMain.cpp).
#pragma once
#include <QByteArray>
#include <QList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "QtPrinters.h"

class QWidget;

class TestDir {
public:
    TestDir();
    // The directory, native with no trailing "/".
    QString path() const { return dir_.path(); }
    // The directory in the stored Windows form with a trailing "\".
    QString winPath() const;
    // A native path inside it.
    QString file(const QString& relative) const { return dir_.path() + u'/' + relative; }
    // The Windows form of a path inside it.
    QString winFile(const QString& relative) const;
    // Creates a file (and its directories) with these bytes; returns its native path.
    QString write(const QString& relative, const QByteArray& bytes) const;
    QString mkdir(const QString& relative) const;
    QByteArray read(const QString& relative) const;

private:
    QTemporaryDir dir_;
};

// While it lives, no file of this process can grow past maxBytes: a write
// beyond fails as on a full disk (SIGXFSZ is ignored).
class DiskFull {
public:
    explicit DiskFull(long maxBytes = 0);
    ~DiskFull();
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    unsigned long long old_ = 0;
    void (*oldHandler_)(int) = nullptr;
};

// Lets the event loop run for about ms milliseconds, so that a window is
// laid out and painted before it is looked at.
void Settle(int ms = 300);
// Lets the event loop run until the condition holds or timeoutMs have
// passed; whether it holds.
bool SettleUntil(int timeoutMs, const std::function<bool()>& condition);
// Lets the event loop run until every window is framed by the window
// manager and its frame has stood still for a second (a window manager
// frames a window some time after it is shown, a loaded machine seconds
// after), at most 30 seconds; whether they were.
bool SettleFrames(const QList<QWidget*>& windows);
// Lets the event loop run until the condition has held for a second on end
// (a window manager moves and stacks windows some time after it is asked,
// a loaded machine seconds after), at most timeoutMs; whether it did.
bool SettleHolding(int timeoutMs, const std::function<bool()>& condition);

// Runs body in a process of its own (a fork of this one) and gives back
// what it returned. False when the child did not end normally, or had not
// ended after limitSeconds, a generous bound for a command that may hang:
// the child is then killed, so a hang fails the test instead of the run.
// For code without windows: the child has none of Qt's painting threads.
bool RunInChild(int limitSeconds, const std::function<QByteArray()>& body, QByteArray* output);

// Ends this test process, saying what hung, unless it is destroyed within
// limitSeconds: a generous bound for a command that may never end, so that
// a hang fails its test instead of the run. For commands of windows.
class Watchdog {
public:
    Watchdog(int limitSeconds, const char* what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// An RTF document of the text with every "[...]" statement protected, as the
// programs write them.
QByteArray RtfWithProtectedStatements(const QString& text);

// The texts of UTF-8 literals, for lists written in a test.
QStringList Utf8List(std::initializer_list<const char*> items);
