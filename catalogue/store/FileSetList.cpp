/*
 * Turns one entry's three ids into its document key.
 */
#include "FileSetList.h"

#include "FSKey.h"

QString TFileSetList::Key(int index) const {
    const TIds& ids = Ids.at(index);
    return MakeFSKey(ids.Id_01, ids.Id_02, ids.Id_03);
}
