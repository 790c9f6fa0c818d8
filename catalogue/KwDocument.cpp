/*
 * Loads a file into an empty text editor and empties it again, sharing one file name between
 * calls. Open takes the name from CurrentName or the open dialog and derives the extension: ".htm"
 * goes through the HTML-to-text reader, a missing file starts an empty document, and other files
 * load as RTF when their bytes look like RTF, else as plain text.
 */
#include "KwDocument.h"

#include <QFile>
#include <QTextEdit>

#include "HtmlToText.h"
#include "LangVer.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "Rtf.h"
#include "TextFile.h"

namespace KwDocument {

// A function-local static, so every caller sees and changes the same name, and it lasts until
// Clear.
QString& CurrentName() {
    static QString name;
    return name;
}

namespace {
void Box(const QString& text, Prompt::DlgType type) { Prompt::MessageBox(text, type, Prompt::Buttons::OK); }
}  // namespace

bool Open(QTextEdit* editor, const QString& filter, QString& ext) {
    // Loading never mixes with existing text: a non-empty editor refuses with a warning.
    if (!editor->document()->isEmpty()) {
        Box(LangMessage(220, lfUpperFirst), Prompt::DlgType::Warning);
        return false;
    }
    QString& name = CurrentName();
    if (name.isEmpty()) {
        Prompt::FileRequest request;
        request.filter = filter;
        if (!Prompt::OpenFile(request, name)) return false;
    }
    const qsizetype dot = name.lastIndexOf(u'.');
    const qsizetype slash = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    // The dot counts only after the last separator: "C:\a.b\file" gives "", and "Paper.HTM" gives
    // ".htm".
    ext = dot > slash ? name.mid(dot).toLower() : QString();
    if (ext == QLatin1String(".htm")) {
        QStringList lines;
        if (!HtmlFileToText(name, lines)) return false;
        editor->setPlainText(lines.join(u'\n'));
        Box(LangMessage(750, lfUpperFirst | lfBlankAfter) + name + LangMessage(890, lfBlankBefore),
            Prompt::DlgType::Information);
        editor->document()->setModified(false);
        return true;
    }
    // A missing file opens as a new, empty document marked modified; only names not ending ".txt"
    // or ".rtf" are warned about.
    if (!PathUnit::fileExists(name)) {
        if (ext != QLatin1String(".txt") && ext != QLatin1String(".rtf"))
            Box(LangMessage(930, lfUpperFirst), Prompt::DlgType::Warning);
        editor->clear();
        editor->document()->setModified(true);
        return true;
    }
    // As the rich edit reads a file: RTF when it begins as RTF, else plain
    // text by the text-file rules.
    QFile file(PathUnit::toNative(name));
    if (!file.open(QIODevice::ReadOnly)) {
        Box(file.errorString(), Prompt::DlgType::Error);
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (Rtf::IsRtf(bytes)) {
        const Rtf::ReadResult read = Rtf::Read(bytes, editor->document());
        if (!read.warnings.isEmpty()) Box(read.warnings.join(u'\n'), Prompt::DlgType::Warning);
    } else {
        const TextFile::ReadResult read = TextFile::read(name);
        if (!read.ok) {
            Box(read.error, Prompt::DlgType::Error);
            return false;
        }
        editor->setPlainText(read.lines.join(u'\n'));
    }
    // A freshly loaded text counts as unchanged.
    editor->document()->setModified(false);
    return true;
}

// With the name forgotten, the next Open asks for a file again.
void Clear(QTextEdit* editor) {
    editor->clear();
    CurrentName().clear();
}

}  // namespace KwDocument
