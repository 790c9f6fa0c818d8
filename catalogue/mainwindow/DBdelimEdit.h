// An edit that shows the rows of a detail table as one line of items
// separated by a delimiter ("A; B; C") and writes the edited line back as
// detail rows. The main window edits a document's authors with it. A line
// longer than the field opens a memo over the field while typing.
#pragma once
#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>

#include "DataSet.h"

class QPlainTextEdit;
class TDataSet;
class TField;

class TDBdelimEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDBdelimEdit(QWidget* parent = nullptr);
    ~TDBdelimEdit() override;

    QChar ItemDelimiter() const { return delimiter_; }
    void SetItemDelimiter(QChar c) { delimiter_ = c; }
    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source) { source_ = source; }
    // Fields of the detail data set, by name: the items, the field that
    // gets MasterValue in appended rows, the one that gets the position.
    QString DataField() const { return dataField_; }
    void SetDataField(const QString& name) { dataField_ = name; }
    QString MasterField() const { return masterField_; }
    void SetMasterField(const QString& name) { masterField_ = name; }
    QString IDField() const { return idField_; }
    void SetIDField(const QString& name) { idField_ = name; }
    int MasterValue() const { return masterValue_; }
    void SetMasterValue(int value) { masterValue_ = value; }
    QColor ColorNorm() const { return colorNorm_; }
    void SetColorNorm(const QColor& c);
    QColor ColorEdit() const { return colorEdit_; }
    void SetColorEdit(const QColor& c);
    // The text after taking over an open memo overlay.
    QString TextEx();

    // The items of the detail rows, shown joined; not modified afterwards.
    void ReadDetail();
    // Writes the text back as detail rows in one transaction; false when
    // the data set failed (its message was shown; the rows stay as they
    // were and the text stays modified).
    bool Post();
    // The first item followed by suffix when there are more than maxItems
    // items, else all items joined.
    QString ItemsText(int maxItems, const QString& suffix) const;
    void SetModifiedState(bool modified);
    bool IsModifiedState() const { return isModified(); }
    QStringList Items() const { return items_; }

    // The widget whose font measures the text (the owner window); null
    // turns the overlay off.
    void SetCanvas(QWidget* canvas) { canvas_ = canvas; }
    QWidget* Canvas() const { return canvas_; }
    // The memo overlay, null until first used.
    QPlainTextEdit* Overlay() const { return memo_; }
    // An exit handler of the owner replaces the posting on exit.
    void SetOwnExitHandler(bool own) { ownerExit_ = own; }

    // Joining and splitting as the field does it.
    static QString JoinItems(const QStringList& items, QChar delimiter);
    static QStringList SplitItems(const QString& text, QChar delimiter);

signals:
    // The user changed the line (typing, a double click, the overlay).
    void Edited();

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Typed();
    void ShowOverlay(int lines);
    void CloseOverlay();
    TDataSet* DetailSet() const;
    // The detail rows' values as the data set holds them now.
    QStringList DetailItems() const;
    // The rows' part of Post, without its transaction.
    bool WriteItems(TDataSet* ds);

    QChar delimiter_ = u';';
    QPointer<TDataSource> source_;
    QString dataField_, masterField_, idField_;
    int masterValue_ = 0;
    QColor colorNorm_;
    QColor colorEdit_{255, 151, 255};
    QStringList items_;
    QStringList readItems_;  // the rows as last read or written: a post checks them
    QPointer<QWidget> canvas_;
    QPlainTextEdit* memo_ = nullptr;
    bool ownerExit_ = false;
    bool closing_ = false;
};
