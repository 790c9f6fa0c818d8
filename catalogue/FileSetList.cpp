/*
 * Builds an entry's document key from its three parallel ids.
 */
#include "FileSetList.h"

#include "FSKey.h"

QString TFileSetList::Key(int index) const { return MakeFSKey(Id_01.at(index), Id_02.at(index), Id_03.at(index)); }
