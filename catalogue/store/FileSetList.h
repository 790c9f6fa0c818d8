// A list of documents as three parallel arrays of ids, in the order they
// were added (no duplicate checks), and a list of texts (file names, field
// values) each carrying the documents that have it.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

class TFileSetList {
public:
    void Add(int id01, int id02, int id03) { Ids.append({id01, id02, id03}); }
    int Count() const { return static_cast<int>(Ids.size()); }
    // The document key of entry index.
    QString Key(int index) const;

    struct TIds {
        qint32 Id_01, Id_02, Id_03;
    };
    // Most files belong to one or two documents: those are held in place.
    QVarLengthArray<TIds, 2> Ids;
};

// Texts in order with a document set beside each (sets may be empty when
// the list was built without them).
struct TItemList {
    QStringList Items;
    QList<TFileSetList> Sets;
};
