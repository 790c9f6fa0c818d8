// The field panels of the page table's record form: one small panel per
// field, stacked in a scroll box. An editable field's check box puts its
// value into the query condition.
#pragma once
#include <QFrame>
#include <QString>

class QCheckBox;
class QLabel;
class TDBEdit;
class TDBMemo;
class TDBText;
class TDataSource;
class TField;

class TDBPanel : public QFrame {
    Q_OBJECT
public:
    explicit TDBPanel(QWidget* parent = nullptr);
    virtual bool UseInQuery() const { return true; }
    virtual QString GetQueryCondition() const { return QString(); }

protected:
    // Places the item and lays its caption control and data control one
    // under the other, both as wide as the item less 8.
    void Place(QWidget* Parent, int Top, int Width, QWidget* caption, QWidget* item);
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* caption_ = nullptr;
    QWidget* item_ = nullptr;
};

class TInfoItem : public TDBPanel {
    Q_OBJECT
public:
    explicit TInfoItem(QWidget* parent = nullptr) : TDBPanel(parent) {}
    void Attach(QWidget* Parent, int Top, const QString& FieldName, TDataSource* DataSource, int Width);
    bool UseInQuery() const override { return false; }
    QString GetQueryCondition() const override;

    QLabel* InfoLabel = nullptr;
    TDBText* DBItem = nullptr;
};

class TEditItem : public TDBPanel {
    Q_OBJECT
public:
    explicit TEditItem(QWidget* parent = nullptr) : TDBPanel(parent) {}
    void Attach(QWidget* Parent, int Top, const QString& FieldName, TDataSource* DataSource, int Width);
    bool UseInQuery() const override;
    QString GetQueryCondition() const override;

    QCheckBox* CheckBox = nullptr;
    TDBEdit* DBItem = nullptr;
};

class TMemoItem : public TDBPanel {
    Q_OBJECT
public:
    explicit TMemoItem(QWidget* parent = nullptr) : TDBPanel(parent) {}
    void Attach(QWidget* Parent, int Top, const QString& FieldName, TDataSource* DataSource, int Width);
    bool UseInQuery() const override;
    QString GetQueryCondition() const override;

    QCheckBox* CheckBox = nullptr;
    TDBMemo* DBItem = nullptr;
};

// The field's name, "=" and its value as the mirror's SQL reads it: text,
// memos and dates (ISO) in single quotes with inner quotes doubled, numbers
// bare; an empty number or date gives "NAME IS NULL".
QString FieldCondition(const TField* Field);
// The data field of an item's DBItem; "" for any other object.
QString GetItemFieldName(const QObject* Item);
void SetItemCaption(QObject* Item, const QString& Caption);
