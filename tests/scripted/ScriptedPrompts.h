// A prompt responder that answers from a script, for tests: answers are
// queued in the order the prompts will come, every prompt is recorded with
// its caption and text, and a prompt that nobody scripted (or of another
// kind than the next answer) is reported through the failure handler and
// answered with Cancel.
//
// While an object lives it is the installed responder; when it goes, the
// responder it replaced is installed again.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Prompt.h"

class ScriptedPrompts : public Prompt::Responder {
public:
    enum class Kind { Message, Input, OpenFile, OpenFiles, SaveFile, Folder, Modal };
    struct Record {
        Kind kind;
        QString caption;
        QString text;  // message text, input prompt, dialog's object name
    };
    using ModalScript = std::function<int(QDialog*)>;

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Message box: the result (Prompt::IdOK, IdYes, ...).
    ScriptedPrompts& Message(int result);
    // Input box: the text typed, or Cancel.
    ScriptedPrompts& Input(const QString& text);
    ScriptedPrompts& InputCancel();
    // Input box: OK on the text it was opened with.
    ScriptedPrompts& InputKeep();
    // File pickers: the chosen name(s), or Cancel.
    ScriptedPrompts& OpenFile(const QString& fileName);
    ScriptedPrompts& OpenFiles(const QStringList& fileNames);
    ScriptedPrompts& SaveFile(const QString& fileName);
    ScriptedPrompts& FileCancel(Kind kind);
    // Folder picker: the folder, or "" for Cancel.
    ScriptedPrompts& Folder(const QString& folder);
    // One of our dialogs: the script sees it shown and returns its result.
    ScriptedPrompts& Modal(ModalScript script);
    // One of our dialogs: the button of that object name is clicked, and
    // the dialog's result is returned.
    ScriptedPrompts& ModalClick(const QString& buttonName);

    const QList<Record>& Records() const { return records_; }
    QStringList Texts() const;  // the texts of all recorded prompts
    int Pending() const { return static_cast<int>(answers_.size()); }

    // Where unscripted prompts are reported; the test support library sets
    // it to a test failure.
    static void SetFailureHandler(std::function<void(const QString&)> handler);

    int MessageBox(const QString& caption, const QString& text, Prompt::DlgType type,
                   Prompt::Buttons buttons) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    bool OpenFile(const Prompt::FileRequest& request, QString& fileName) override;
    bool OpenFiles(const Prompt::FileRequest& request, QStringList& fileNames) override;
    bool SaveFile(const Prompt::FileRequest& request, QString& fileName) override;
    QString SelectFolder(const QString& caption, const QString& startDir) override;
    int RunModal(QDialog* dialog) override;

private:
    struct Answer {
        Kind kind;
        int result = 0;
        std::optional<QString> text;
        QStringList texts;
        ModalScript script;
    };
    // The next answer when it is of this kind; reports the prompt otherwise.
    std::optional<Answer> take(Kind kind, const QString& caption, const QString& text);

    QList<Answer> answers_;
    QList<Record> records_;
    Prompt::Responder* previous_ = nullptr;
};
