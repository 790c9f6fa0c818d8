#include "SqliteStatement.h"

#include <QDate>
#include <QDateTime>

namespace Sqlite {

// The form a value is compared in by the engine.
QVariant BindForm(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (v.typeId()) {
        case QMetaType::Bool: return QVariant(v.toBool() ? 1 : 0);
        case QMetaType::QDate: return QVariant(v.toDate().toString(Qt::ISODate));
        case QMetaType::QDateTime: return QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        default: return v;
    }
}

}  // namespace Sqlite
