// Opening documents, web pages and mail links with the programs the desktop
// associates with them, and starting programs. Arguments always travel as a
// list and never through a command interpreter.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace Shell {

// Opens a document (Windows-form or native path) or an address with a
// scheme ("https:", "mailto:", "file:") with its associated program.
bool Open(const QString& target);

// Starts a program with its arguments, not waiting for it. A program given
// without a directory is looked up on the search path.
bool Execute(const QString& program, const QStringList& arguments = {}, const QString& workDir = {});

// Tests route the calls to a recorder instead of the desktop.
struct Call {
    enum Kind { OpenCall, ExecuteCall } kind;
    QString target;  // the address, or the program
    QStringList arguments;
    QString workDir;
};
using Recorder = std::function<bool(const Call&)>;
void SetRecorder(Recorder recorder);  // an empty recorder restores the desktop

}  // namespace Shell
