// The data-set layer: a cursor over the rows of a table or a query, with
// the browse, edit and insert states, field access by name, post, cancel,
// append and delete, locate, ranges and master-detail links, and the events
// that data-aware controls and windows follow.
//
// TDataSet holds everything a cursor does; a store supplies the rows
// through the protected Internal* operations (SqlDataSet.h over SQL, other
// stores later). Rows are fetched one at a time or in small windows as the
// cursor or a grid asks for them, never a whole table at once.
//
// Rows that other data sets or statements change are seen after Refresh(),
// or when a master moves its details' range; editing always starts from
// the stored record, and a post of a record deleted meanwhile fails.
//
// Failures are reported, not thrown: an operation that fails returns false,
// keeps its message in LastError() and, unless ReportErrors is off, shows
// it through the prompt service with the store's own text.
#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;

enum class TFieldType { Unknown, String, Memo, Integer, Float, Boolean, Date, DateTime, Blob };

struct TFieldDef {
    QString name;
    TFieldType type = TFieldType::Unknown;
    int size = 0;          // width of a String field, 0 when not fixed
    bool autoInc = false;  // numbered by the store when a row is appended
    bool readOnly = false;
    // The store's own name of the column's type ("MONEY", "SMALLINT"),
    // empty when the store does not tell.
    QString nativeType = QString();
};

// One column of the current record. Fields live as long as their data set
// stays open; reopening makes new ones.
class TField {
public:
    const QString& FieldName() const { return def_.name; }
    TFieldType DataType() const { return def_.type; }
    int Size() const { return def_.size; }
    bool IsAutoInc() const { return def_.autoInc; }
    bool ReadOnly() const { return def_.readOnly; }
    const QString& NativeType() const { return def_.nativeType; }
    int Index() const { return index_; }
    TDataSet* DataSet() const { return dataSet_; }

    bool IsNull() const;
    QVariant Value() const;  // as the store holds it
    // The value as it was read, before the pending edit (the value itself
    // when nothing is being edited; NULL on a new record).
    QVariant OldValue() const;
    // Text of the value: "" for NULL, "True"/"False", dates as yyyy-MM-dd.
    QString AsString() const;
    int AsInteger() const;  // 0 for NULL or text that is no number
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QDateTime AsDateTime() const;

    // The setters need the data set in the edit or insert state. A text
    // that does not convert to the field's type fails with a message.
    bool SetValue(const QVariant& value);
    bool SetAsString(const QString& text);
    bool SetAsInteger(qint64 value) { return SetValue(QVariant(value)); }
    bool SetAsFloat(double value) { return SetValue(QVariant(value)); }
    bool SetAsBoolean(bool value) { return SetValue(QVariant(value)); }
    bool SetAsDate(const QDate& value) { return SetValue(QVariant(value)); }
    bool SetAsDateTime(const QDateTime& value) { return SetValue(QVariant(value)); }
    bool Clear() { return SetValue(QVariant()); }

    // Converts text to a value of this field's type; false with a message
    // in *error when it does not convert. Empty text is NULL.
    bool TextToValue(const QString& text, QVariant& value, QString* error) const;
    // The text of any value of this field's type (as AsString does).
    QString ValueToText(const QVariant& value) const;
    // For writers that change many rows by key, without the edit state:
    // the value of this field as a record holds it, for a value read from
    // the store; and what a post would store after SetValue(value)
    // (SetAsString for a text) on a record holding current: false with the
    // conversion's message; *unchanged when current is that value already
    // (a post would write nothing).
    QVariant HeldForm(const QVariant& storeValue) const;
    bool PostedForm(const QVariant& value, const QVariant& current, QVariant& stored, bool* unchanged,
                    QString* error) const;

private:
    friend class TDataSet;
    TField(TDataSet* dataSet, int index, TFieldDef def) : dataSet_(dataSet), index_(index), def_(std::move(def)) {}
    TDataSet* dataSet_;
    int index_;
    TFieldDef def_;
};

// What a data set tells the controls and links bound to it.
enum class TDataEvent {
    ActiveChange,   // opened or closed
    DataSetChange,  // the rows changed (requery, range, append, delete)
    Scroll,         // another record became current
    RecordChange,   // the current record was reread or changed as a whole
    FieldChange,    // one field of the current record changed
    StateChange,    // browse, edit, insert
    UpdateData,     // pending control edits are to be written (before post)
};

// A receiver of a data source's events: data-aware controls and the master
// link of detail data sets. Links hear an event before the data source's
// own signals fire, so a window's handler sees the details already moved.
class TDataLink {
public:
    virtual ~TDataLink();
    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;
    bool Active() const;

protected:
    friend class TDataSource;
    // For UpdateData: false stops the post (the control showed why).
    virtual bool DataEvent(TDataEvent event, TField* field) = 0;

private:
    QPointer<TDataSource> source_;
};

// Connects a data set to controls and handlers (the data source of a
// window: DS_File, DSkw, ...).
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* parent = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    // Typing into a control puts the data set into the edit state.
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool on) { autoEdit_ = on; }
    // Whether typing into a control of an empty data set appends a record
    // (on by default). Off where records are made only by commands: typing
    // then changes nothing.
    bool AutoAppend() const { return autoAppend_; }
    void SetAutoAppend(bool on) { autoAppend_ = on; }
    // Edit() of the data set when AutoEdit allows it and it is browsing.
    bool Edit();

signals:
    // field is null when another record became current or the rows changed.
    void DataChange(TField* field);
    void StateChange();
    // Before a record is posted, after the controls wrote their edits.
    void UpdateData();

private:
    friend class TDataSet;
    friend class TDataLink;
    bool Notify(TDataEvent event, TField* field);
    QPointer<TDataSet> dataSet_;
    QList<TDataLink*> links_;
    bool autoEdit_ = true;
    bool autoAppend_ = true;
};

class TDataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

    explicit TDataSet(QObject* parent = nullptr);
    ~TDataSet() override;

    // Opening and closing. Close() drops pending edits: post them first.
    bool Open();
    void Close();
    bool Active() const { return state_ != State::Inactive; }
    void SetActive(bool on) { on ? (void)Open() : Close(); }
    State GetState() const { return state_; }
    bool IsEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    // Rereads the rows, staying on the current record when it still exists.
    bool Refresh();

    // Fields of the current record.
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* Field(int index) const;
    TField* FindField(const QString& name) const;  // null when absent, no message
    TField* FieldByName(const QString& name);      // reports a missing field
    QStringList FieldNames() const;
    QVariant Value(const QString& fieldName) const;  // null when absent
    bool SetValue(const QString& fieldName, const QVariant& value);

    // The cursor. RecNo counts from 1; 0 when empty or on a new record.
    int RecordCount() const;
    int RecNo() const;
    bool SetRecNo(int recNo);
    bool IsEmpty() const { return RecordCount() == 0; }
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);

    // A mark of the current record that survives requeries.
    QVariant Bookmark() const;
    bool GotoBookmark(const QVariant& bookmark);

    // Editing. Append() makes the new record current; Post() stores it and
    // leaves the cursor on it (ids the store numbers are read back).
    bool Edit();
    bool Append();
    bool Insert() { return Append(); }
    bool Post();
    void Cancel();
    bool Delete();
    // Posts pending edits; false when that failed.
    bool CheckBrowseMode();
    bool Modified() const { return modified_; }
    virtual bool CanModify() const { return true; }
    // Called from a beforePost handler: the post stops without a message.
    void AbortPost() { abortPost_ = true; }
    // Whether something checks records before they are posted (a
    // beforePost handler), so that a writer must post them one by one.
    bool ChecksPosts() const;

    // Moves to the first record whose fields (";" separated) hold the values;
    // false leaves the cursor where it was.
    bool Locate(const QString& fieldNames, const QVariantList& values, int options = 0);
    bool Locate(const QString& fieldName, const QVariant& value, int options = 0) {
        return Locate(fieldName, QVariantList{value}, options);
    }

    // Master-detail: the rows are limited to those whose first link fields
    // (LinkFields) equal masterFields of the master's current record; moving
    // in the master moves the range. An appended record gets the master's
    // values in its link fields.
    void SetMasterSource(TDataSource* master, const QString& masterFields);
    TDataSource* MasterSource() const;
    QString MasterFields() const { return masterFields_.join(u';'); }

    // While controls are disabled no events reach controls, handlers or
    // detail data sets; the last EnableControls sends one DataSetChange.
    // Going to a document: disable the document table, locate the set and
    // then the document, enable it, and its details follow once.
    void DisableControls() { ++disableCount_; }
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    QString LastError() const { return lastError_; }
    bool ReportErrors() const { return reportErrors_; }
    void SetReportErrors(bool on) { reportErrors_ = on; }

    // The value of a row without moving the cursor (for grids); the current
    // row gives its pending edits.
    QVariant RowValue(int row, int fieldIndex);
    // The text of that value as the field gives it (TField::ValueToText),
    // made straight from what the store holds where it can.
    QString RowText(int row, int fieldIndex);
    // How many rows a grid shows at once: a row it asks for is read with the
    // rows after it up to that many (1 to 64; 32 when no grid says).
    void SetWindowRows(int rows) { windowRows_ = qBound(1, rows, 64); }
    int WindowRows() const { return windowRows_; }

    // Keeps errors quiet for a scope, for callers that report in their own words.
    class QuietErrors {
    public:
        explicit QuietErrors(TDataSet* ds) : ds_(ds), old_(ds->reportErrors_) { ds->reportErrors_ = false; }
        ~QuietErrors() { ds_->reportErrors_ = old_; }
        QuietErrors(const QuietErrors&) = delete;
        QuietErrors& operator=(const QuietErrors&) = delete;

    private:
        TDataSet* ds_;
        bool old_;
    };

signals:
    void afterOpen();
    void beforeClose();
    void afterClose();
    void newRecord();  // set defaults of an appended record here
    void beforePost();
    void afterPost();
    void afterCancel();
    void beforeDelete();
    void afterDelete();
    void afterScroll();

protected:
    enum class FetchResult { Ok, Missing, Error };

    // --- what a store supplies ---
    // Opens the store and describes its columns.
    virtual bool InternalOpen(QList<TFieldDef>& defs) = 0;
    virtual void InternalClose() = 0;
    // Rebuilds the list of rows for the current range.
    virtual bool InternalRequery() = 0;
    virtual int InternalRecordCount() const = 0;
    // The values of a row; ahead is how many rows after it the cursor will
    // likely want too. Missing: the row is gone from the store.
    virtual FetchResult InternalFetch(int row, QVector<QVariant>& values, int ahead) = 0;
    // The values of a row the store already holds, null when it would have
    // to read them (a shortcut for grids).
    virtual const QVector<QVariant>* InternalCachedRow(int row) const { Q_UNUSED(row); return nullptr; }
    // One value of a row the store already holds, false when it would have
    // to read it; by default taken from InternalCachedRow.
    virtual bool InternalCachedValue(int row, int fieldIndex, QVariant& value) const;
    // The text of a value the store already holds, as the field's
    // ValueToText gives it; false when it would have to read the row (or
    // makes no text of its own: the value's text is made then).
    virtual bool InternalCachedText(int row, int fieldIndex, QString& text) const {
        Q_UNUSED(row);
        Q_UNUSED(fieldIndex);
        Q_UNUSED(text);
        return false;
    }
    // Drops what is kept of a row, so that the next fetch reads the store.
    virtual void InternalForget(int row) { Q_UNUSED(row); }
    // Stores a new row (values hold every field, NULL where unset) and gives
    // back its stored values and its position among the rows (-1 when it
    // falls outside the range).
    virtual bool InternalInsert(QVector<QVariant>& values, int& row);
    // Writes the changed fields of a row; values come back as stored and
    // row as its new position.
    virtual bool InternalUpdate(int& row, QVector<QVariant>& values, const QVector<bool>& changed);
    virtual bool InternalDelete(int row);
    // The first row holding the values in the fields, -1 when none. The
    // default reads row after row; stores override it with a search.
    virtual int InternalLocate(const QVector<int>& fields, const QVariantList& values, int options);
    // Whether the last InternalLocate missed a row that the store holds in
    // range but that was added after the rows were read (by another
    // program on the same database); asking clears it.
    virtual bool InternalMissedNewRow() { return false; }
    // The fields of this data set that a master link sets (the first n of
    // them are used); default: the master's field names.
    virtual QStringList LinkFields() const { return masterFields_; }
    // Limits the rows to those whose fields equal the values (empty list:
    // no limit; noRows: an empty range). The caller requeries afterwards.
    virtual void InternalSetLinkRange(const QStringList& fields, const QVariantList& values, bool noRows);
    virtual QVariant InternalBookmark(int row) const { return row; }
    virtual int InternalBookmarkRow(const QVariant& bookmark) { return bookmark.toInt(); }

    // The base's part of closing: no record, no fields, controls told.
    void Deactivate();
    // Records and, when ReportErrors is on, shows an error; returns false.
    bool Fail(const QString& message);
    void ClearError() { lastError_.clear(); }
    // Records a store's error for the operation that reports it.
    void SetError(const QString& message) { lastError_ = message; }
    // Rereads the rows after the store's range changed and goes to the first.
    bool ResetRows();
    // Requeries and keeps the cursor in range (after a store-side change).
    bool Resync(const QVariant& bookmark);
    // The storage form of a value for a field: empty text fields as '',
    // empty memo fields as NULL, booleans as 0/1, dates as ISO text.
    static QVariant StorageValue(const TFieldDef& def, const QVariant& value);
    const QList<TFieldDef>& Defs() const { return defs_; }
    int CurrentRow() const { return pos_; }

private:
    friend class TField;
    friend class TDataSource;
    class MasterLink;

    void DataEvent(TDataEvent event, TField* field = nullptr);
    bool LoadCurrent();
    const QVector<QVariant>& Current() const;
    void SetState(State s);
    void MoveTo(int row, bool bofFlag, bool eofFlag);
    bool SetFieldValue(TField* field, const QVariant& value);
    void MasterChanged(TDataEvent event, TField* field);
    bool ApplyMasterRange(bool force);
    QVariantList MasterValues(bool* noRows) const;

    QList<TFieldDef> defs_;
    std::vector<std::unique_ptr<TField>> fields_;
    QList<QPointer<TDataSource>> sources_;
    State state_ = State::Inactive;
    int pos_ = -1;
    int savedPos_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    bool abortPost_ = false;
    bool reportErrors_ = true;
    bool eventsPending_ = false;
    int disableCount_ = 0;
    int lastFetched_ = -2;
    int windowRows_ = 32;
    QVector<QVariant> cur_;
    bool curValid_ = false;
    QVector<QVariant> old_;
    QVector<bool> changed_;
    QString lastError_;

    std::unique_ptr<MasterLink> masterLink_;
    QStringList masterFields_;
    QVariantList linkValues_;
    bool linkNoRows_ = false;
    bool linkApplied_ = false;
};
