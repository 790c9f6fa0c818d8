/*
 * Constructs the program information dialog and forgets the global pointer when that instance is
 * destroyed.
 */
#include "FInfo.h"

TFormInfo* FormInfo = nullptr;

TFormInfo::TFormInfo(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormInfo"));
    setWindowTitle(QStringLiteral("Program info"));
}

TFormInfo::~TFormInfo() {
    if (FormInfo == this) FormInfo = nullptr;
}
