#include "KwDocument.h"

#include <QFile>
#include <QTextEdit>

#include "LangVer.h"
#include "MainHooks.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "TextFile.h"

namespace KwDocument {

QString& CurrentName() {
    static QString name;
    return name;
}

bool Open(QTextEdit* editor, const QString& filter, QString& ext) {
    if (!editor->document()->isEmpty()) {
        Prompt::MessageBox(LangMessage(220, lfUpperFirst), Prompt::DlgType::Warning, Prompt::Buttons::OK);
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
    ext = dot > slash ? name.mid(dot).toLower() : QString();
    if (ext == QLatin1String(".htm")) {
        MainHooks::NotPresent(QStringLiteral("Reading HTML documents"));
        return false;
    }
    if (!PathUnit::fileExists(name)) {
        if (ext != QLatin1String(".txt") && ext != QLatin1String(".rtf"))
            Prompt::MessageBox(LangMessage(930, lfUpperFirst), Prompt::DlgType::Warning, Prompt::Buttons::OK);
        editor->clear();
        editor->document()->setModified(true);
        return true;
    }
    QFile probe(PathUnit::toNative(name));
    if (probe.open(QIODevice::ReadOnly) && probe.read(5) == "{\\rtf") {
        MainHooks::NotPresent(QStringLiteral("Reading rich text documents"));
        return false;
    }
    const TextFile::ReadResult read = TextFile::read(name);
    if (!read.ok) {
        Prompt::MessageBox(read.error, Prompt::DlgType::Error, Prompt::Buttons::OK);
        return false;
    }
    editor->setPlainText(read.lines.join(u'\n'));
    editor->document()->setModified(false);
    return true;
}

void Clear(QTextEdit* editor) {
    editor->clear();
    CurrentName().clear();
}

}  // namespace KwDocument
