// The prompt service: every question the programs ask the user goes through
// here, so that logic units never touch widgets and tests can answer in
// their place (see ScriptedPrompts).
//
// Paths handed to and returned by the file and folder pickers are in the
// stored Windows form.
#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace Prompt {

enum class DlgType { Warning, Error, Information, Confirmation };
enum class Buttons { OK, YesNo, OKCancel, YesNoCancel };
enum Result { IdOK = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

struct FileRequest {
    QString caption;
    QString initialDir;
    QString fileName;    // proposed name
    QString filter;      // "Text files (*.txt);;All files (*)"
    QString selectedFilter;  // the entry of filter chosen at first; empty: the first
    QString defaultExt;  // appended to a typed name without extension
    // Save pickers: the default extension of each filter entry in order,
    // taken whenever the user changes the type ("" for none).
    QStringList filterExts;
    // Save pickers: whether the picker itself asks before an existing file
    // is chosen (off when the command asks its own question).
    bool confirmOverwrite = true;
};

// The answering side. The program uses the widget responder; tests install
// a scripted one.
class Responder {
public:
    virtual ~Responder() = default;
    virtual int MessageBox(const QString& caption, const QString& text, DlgType type, Buttons buttons) = 0;
    virtual bool InputQuery(const QString& caption, const QString& prompt, QString& value) = 0;
    virtual bool OpenFile(const FileRequest& request, QString& fileName) = 0;
    virtual bool OpenFiles(const FileRequest& request, QStringList& fileNames) = 0;
    virtual bool SaveFile(const FileRequest& request, QString& fileName) = 0;
    virtual QString SelectFolder(const QString& caption, const QString& startDir) = 0;
    virtual int RunModal(QDialog* dialog) = 0;
};

// Installs a responder (not owned); nullptr restores the widget responder.
void SetResponder(Responder* responder);
Responder* CurrentResponder();

// The caption of a message box of the given type when none is given:
// "Warning", "Error", "Information" or "Confirmation".
QString TypeCaption(DlgType type);

// 1 OK, 2 Cancel, 6 Yes, 7 No. Closing a box that has no Cancel button
// gives No (Yes/No) or OK (OK only).
int MessageBox(const QString& text, DlgType type = DlgType::Information, Buttons buttons = Buttons::OK,
               const QString& caption = QString());
// An OK box captioned with the program's title.
void ShowMessage(const QString& text);
// True when the user confirmed; value holds the text then.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
// The typed text, or value unchanged on Cancel.
QString InputBox(const QString& caption, const QString& prompt, const QString& value);
bool OpenFile(const FileRequest& request, QString& fileName);
bool OpenFiles(const FileRequest& request, QStringList& fileNames);
bool SaveFile(const FileRequest& request, QString& fileName);
// The chosen folder, empty on Cancel.
QString SelectFolder(const QString& caption, const QString& startDir);
// Shows one of our own dialogs modally; its result (1 for OK).
int RunModal(QDialog* dialog);

// The window that prompts belong to and open above, centred over it: the
// one set, else the active modal window, else the active window, else the
// window whose prompt closed last, else the top window shown. With none
// shown, prompts open in the middle of the screen.
void SetParentWindow(QWidget* window);
QWidget* ParentWindow();

// For a scope, the prompts belong to window (when it is given and shown):
// a prompt about a window that was just shown, before it is active.
class ParentScope {
public:
    explicit ParentScope(QWidget* window);
    ~ParentScope();
    ParentScope(const ParentScope&) = delete;
    ParentScope& operator=(const ParentScope&) = delete;

private:
    QPointer<QWidget> before_;
    bool set_ = false;
};

}  // namespace Prompt
