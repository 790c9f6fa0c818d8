/*
 * Builds the version resource's name/value pairs, choosing the viewer's or the database's
 * description and internal name by the application name (matched without regard to case), and
 * drops the pairs whose value is empty.
 */
#include "VersionInfo.h"

#include <QCoreApplication>

namespace VersionInfo {

QList<QPair<QString, QString>> Strings() {
    const bool viewer =
        QCoreApplication::applicationName().compare(QLatin1String("vLumivardex"), Qt::CaseInsensitive) == 0;
    const QString internalName = viewer ? QStringLiteral("vLumivardex") : QStringLiteral("Lumivardex");
    const QList<QPair<QString, QString>> all = {
        {QStringLiteral("CompanyName"), QStringLiteral("QRX")},
        {QStringLiteral("FileDescription"),
         viewer ? QStringLiteral("Viewer of text and bitmap collections") : QStringLiteral("Text and bitmap database")},
        {QStringLiteral("FileVersion"), QStringLiteral("1.1.2023.2")},
        {QStringLiteral("InternalName"), internalName},
        {QStringLiteral("LegalCopyright"), QString()},
        {QStringLiteral("LegalTradeMarks"), QString()},
        {QStringLiteral("OriginalFileName"), internalName},
        {QStringLiteral("ProductName"), QStringLiteral("Lumivardex")},
        {QStringLiteral("ProductVersion"), QStringLiteral("1.1")},
        {QStringLiteral("Comments"), QString()},
    };
    // LegalCopyright, LegalTradeMarks and Comments are empty here, so they never reach the list.
    QList<QPair<QString, QString>> out;
    for (const auto& p : all)
        if (!p.second.isEmpty()) out << p;
    return out;
}

// Rebuilds the list on every call and matches the name with case, so "fileversion" finds nothing.
QString Value(const QString& name) {
    for (const auto& p : Strings())
        if (p.first == name) return p.second;
    return {};
}

}  // namespace VersionInfo
