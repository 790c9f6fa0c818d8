// The periodical explorer ("Explore field Periodical"): a citation in the
// periodical field split into up to seven parts, the user choosing which
// parts occur, in which order and which text ends each. The pattern is kept
// in the settings store and in ".fps" files.
#pragma once
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <array>

#include "PeriodicalExplore.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

// Arrows beside an order edit: up moves the part one place later, down
// one place earlier.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetRange(int min, int max);
    void SetPosition(int position);
    QToolButton* Up;
    QToolButton* Down;

signals:
    void Click(bool up);

private:
    int min_ = 0, max_ = 0, position_ = 0;
};

class TFormPeriodicalExplore : public QDialog {
    Q_OBJECT
public:
    explicit TFormPeriodicalExplore(QWidget* parent = nullptr);
    ~TFormPeriodicalExplore() override;

    // One row per part, by index 1..7 (0 unused).
    struct Row {
        QCheckBox* Check = nullptr;
        QLineEdit* Order = nullptr;
        TUpDown* UpDown = nullptr;
        QLineEdit* Separator = nullptr;
        QLineEdit* Value = nullptr;
    };
    std::array<Row, PerExp::PartCount + 1> Rows;

    QStatusBar* StatusBar;
    QLabel* StatusPanel;
    QPushButton* BtnExplore;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QToolButton* BtnLoadSettings;
    QToolButton* BtnSaveSettings;

    // The codes of the ticked parts in their order in the text.
    QStringList PartOrder;

    // The text to explore, shown in the status panel.
    void SetText(const QString& text);
    QString Text() const { return text_; }
    // The trimmed value of a part in PartOrder; "" otherwise.
    void GetPart(const QString& code, QString& value) const;
    QString GetPart(const QString& code) const;
    // The pattern the controls stand at, and setting them to one: parts
    // unticked, then ticked in order, then the separators that are not
    // empty.
    PerExp::TPattern Pattern() const;
    void ApplyPattern(const PerExp::TPattern& pattern);

    // Handlers.
    void CheckClick(int index);
    void UpDownClick(int index, bool up);
    // The order edit of a part was left: the part moves to the typed place.
    void OrderExit(int index);
    void SeparatorChange(int index);
    void BtnExploreClick();
    void BtnLoadSettingsClick();
    void BtnSaveSettingsClick();
    void RefreshDisplays();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadSettings();
    void WriteSettings();
    void ClearValues();
    QString text_;
    bool applying_ = false;
};

extern QPointer<TFormPeriodicalExplore> FormPeriodicalExplore;

// Explores Text in the dialog, shown modally; true on OK, the parts then
// in FormPeriodicalExplore->GetPart.
bool ExplorePeriodical(const QString& text);
