// A list of documents as three parallel arrays of ids, in the order they
// were added (no duplicate checks), and a list of texts (file names, field
// values) each carrying the documents that have it.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class TFileSetList {
public:
    void Add(int id01, int id02, int id03) {
        Id_01.append(id01);
        Id_02.append(id02);
        Id_03.append(id03);
    }
    int Count() const { return static_cast<int>(Id_03.size()); }
    // The document key of entry index.
    QString Key(int index) const;

    QVector<qint32> Id_01, Id_02, Id_03;
};

// Texts in order with a document set beside each (sets may be empty when
// the list was built without them).
struct TItemList {
    QStringList Items;
    QList<TFileSetList> Sets;
};
