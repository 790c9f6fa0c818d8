/*
 * Loads per-module ".lng" files of "id=text" lines and answers text lookups from them. Modules are
 * cached by upper-cased name for the whole run. A module reloads only when asked for a different
 * code than it holds.
 */
#include "LngModule.h"

#include <QCoreApplication>
#include <QHash>
#include <memory>

#include "AppDirs.h"
#include "PathUnit.h"
#include "Prompt.h"
#include "UAddress.h"
#include "TextFile.h"
#include "UCommon.h"

QString LngProgramFolder;

namespace {

QString ProgramFolder() {
    // A set LngProgramFolder replaces the program's own folder.
    if (!LngProgramFolder.isEmpty()) return AddBackslash(LngProgramFolder);
    return AddBackslash(PathUnit::fromNative(QCoreApplication::applicationDirPath()));
}

void MissingFile(const QString& path) {
    Prompt::MessageBox(QStringLiteral("Language file ") + ShownPath(path) + QStringLiteral(" does not exist!"),
                       Prompt::DlgType::Warning, Prompt::Buttons::OK);
}

}  // namespace

void TLngModule::LoadLanguage(quint16 langCode) {
    // LangCode is updated only after a successful read, so a failing code is retried and reported
    // on each call.
    if (langCode == LangCode) return;
    // Cleared first so a failed load leaves no lines from the previous language.
    clear();
    const QString name = ModuleName + QString::number(langCode) + QStringLiteral(".lng");
    QString path = ProgramFolder() + name;
    // The common-files directory is the fallback when the program folder lacks the file.
    if (!PathUnit::fileExists(path)) path = CommonPath + name;
    const TextFile::ReadResult r = PathUnit::fileExists(path) ? TextFile::read(path) : TextFile::ReadResult{};
    if (!r.ok) {
        MissingFile(path);
        return;
    }
    append(r.lines);
    LangCode = langCode;
}

QString TLngModule::GetLngText(int id, QChar suffix) const {
    // The key includes "=", so id 12 does not match a line "123=...".
    const QString key = QString::number(id) + u'=';
    QString text = u'[' + QString::number(id) + u']';
    for (const QString& line : *this) {
        if (line.startsWith(key)) {
            text = line.mid(key.size());
            break;
        }
    }
    if (!suffix.isNull()) text += suffix;
    return text;
}

QString TLngModule::GetLngTextCap(int id, QChar suffix) const {
    QString text = GetLngText(id, suffix);
    // Only an ASCII lower-case first letter is raised.
    if (!text.isEmpty() && text[0].unicode() < 128 && text[0].isLower()) text[0] = text[0].toUpper();
    return text;
}

TLngModule* GetLngModule(quint16 langCode, const QString& moduleName) {
    // Shared pointers held by a function-static hash, so returned pointers stay valid until exit.
    static QHash<QString, std::shared_ptr<TLngModule>> modules;
    auto& m = modules[moduleName.toUpper()];
    if (!m) m = std::make_shared<TLngModule>(moduleName);
    m->LoadLanguage(langCode);
    return m.get();
}

void LoadNavigatorHints(quint16 langCode, QStringList& hints) {
    const QString name = QStringLiteral("NvgHint") + QString::number(langCode) + QStringLiteral(".lng");
    // Unlike modules, hints come from CommonPath alone when it is set, with no program-folder
    // attempt.
    const QString path = CommonPath.isEmpty() ? ProgramFolder() + name : AddBackslash(CommonPath) + name;
    const TextFile::ReadResult r = PathUnit::fileExists(path) ? TextFile::read(path) : TextFile::ReadResult{};
    if (!r.ok) {
        MissingFile(path);
        return;
    }
    hints = r.lines;
}
