// The drive-mapping window: the user types the letter where each recorded
// disk is now and switches the mapping on or off. The window edits the
// program's drive map (DriveMapping.h); while the mapping is in use it is
// kept (hidden) rather than freed.
#pragma once
#include <QPointer>
#include <QDialog>

#include "DriveMapping.h"

class QCheckBox;
class QPushButton;
class TStringGrid;

class TFormDiskMapping : public QDialog {
    Q_OBJECT
public:
    // Creating the window switches the mapping off and starts an empty map.
    explicit TFormDiskMapping(QWidget* parent = nullptr);
    ~TFormDiskMapping() override;

    QString MapDrive(const QString& path) const { return DriveMap.MapDrive(path); }
    QString UnmapDrive(const QString& path) const { return DriveMap.UnmapDrive(path); }
    // The recorded drives of the catalogue; a database error is shown.
    void FillOriginalDrives();
    // A write error is shown; false then.
    bool SaveMapFile(const QString& fileName);
    void LoadMapFile(const QString& fileName);

    // Texts in the current language, and the check box from the switch.
    void FormActivate();

    quint16 CaptionLanguage = 409;

public slots:
    void CB_UseClick();
    void BtnAddClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Recaption();
    void ShowMap();  // the grid from the map
    void GridDisksCellChanged(int row, int col);

    TStringGrid* GridDisks;
    QCheckBox* CB_Use;
    QPushButton* BtnOK;
    QPushButton* BtnAdd;
    bool showing_ = false;  // the grid is being filled from the map
};

// The live window, when there is one.
extern QPointer<TFormDiskMapping> FormDiskMapping;
