/*
 * Keeps the lines of a sectioned text together with the list of header names. Every change of
 * lines goes through SetLines, so Sections stays in step with the lines. Lookups scan the lines
 * anew on each call rather than using Sections.
 */
#include "SectionStrings.h"

#include "TextFile.h"
#include "UCommon.h"

bool TSectionStrings::LoadFromFile(const QString& fileName) {
    const TextFile::ReadResult r = TextFile::read(fileName);
    // The lines are replaced even when the read failed, so the list always reflects the last load
    // attempt.
    SetLines(r.lines);
    return r.ok;
}

void TSectionStrings::SetLines(const QStringList& lines) {
    QStringList::operator=(lines);
    RebuildSections();
}

bool TSectionStrings::IsSectionHeader(qsizetype index, QString* name) const {
    const QString t = TrimControls(at(index));
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']')) return false;
    if (name) *name = t.mid(1, t.size() - 2);
    return true;
}

void TSectionStrings::RebuildSections() {
    Sections.clear();
    QString name;
    for (qsizetype i = 0; i < size(); ++i)
        if (IsSectionHeader(i, &name)) Sections << name;
}

bool TSectionStrings::FindSection(const QString& name, qsizetype& first, qsizetype& last) const {
    first = last = -1;
    if (isEmpty()) return false;
    if (name.isEmpty()) {
        first = 0;
    } else {
        // Kind 3 encloses the name in square brackets; lines are then compared whole, ignoring
        // case.
        const QString header = EncloseStr(3, name);
        for (qsizetype i = 0; i < size(); ++i) {
            if (at(i).compare(header, Qt::CaseInsensitive) == 0) {
                first = i + 1;
                break;
            }
        }
        if (first < 0) return false;
    }
    last = size() - 1;
    for (qsizetype i = first; i < size(); ++i) {
        if (IsSectionHeader(i)) {
            last = i - 1;
            break;
        }
    }
    // False when a header is directly followed by another header or by the end of the lines.
    return first <= last;
}

void TSectionStrings::GetSection(const QString& name, QStringList& lines) const {
    lines.clear();
    qsizetype first, last;
    if (!FindSection(name, first, last)) return;
    for (qsizetype i = first; i <= last; ++i) lines << at(i);
}
