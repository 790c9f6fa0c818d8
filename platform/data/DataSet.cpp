/*
 * Supplies a data-set layer that keeps a current record, moves a cursor over rows, edits and posts
 * records, and tells attached controls of every change, while a store subclass does the reading
 * and writing through the virtual Internal* hooks. TField reads its value from the data set's
 * lazily loaded current-record vector and converts between text, a per-type held form and a
 * storage form. Events flow from TDataSet::DataEvent to each TDataSource, which passes them to its
 * TDataLink objects and turns them into Qt signals. Editing goes Edit or Append, then field
 * setters through SetFieldValue, then Post or Cancel. A private MasterLink watches a master source
 * and re-filters the detail rows whenever the master's linked values change.
 */
#include "DataSet.h"

#include <QLocale>
#include <QMetaMethod>

#include "Log.h"
#include "Prompt.h"

namespace {

// A date as "yyyy-MM-dd", the ISO form Qt gives, written here for the years
// it writes (a grid shows one per row of a date column); other dates as Qt
// gives them.
QString DataSetIsoDate(QDate d) {
    // Years 0 to 9999 are written digit by digit; others fall back to Qt's own ISO text. For
    // example, 2024-03-07 gives the digits 2,0,2,4, then '-', 0,3, then '-', 0,7.
    int year = 0, month = 0, day = 0;
    d.getDate(&year, &month, &day);
    if (!d.isValid() || year < 0 || year > 9999) return d.toString(Qt::ISODate);
    const char16_t text[10] = {char16_t(u'0' + year / 1000),       char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10),    char16_t(u'0' + year % 10),
                               u'-',                               char16_t(u'0' + month / 10),
                               char16_t(u'0' + month % 10),        u'-',
                               char16_t(u'0' + day / 10),          char16_t(u'0' + day % 10)};
    // A QChar is one 16-bit UTF-16 unit, as a char16_t is, so the ten units are read as ten
    // QChars.
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

// Values are held in one form per field type, whatever the store gave.
QVariant Canonical(const TFieldDef& def, const QVariant& v) {
    // Invalid and null inputs both become one invalid QVariant, so every null in a record has the
    // same form.
    if (!v.isValid() || v.isNull()) return QVariant();
    switch (def.type) {
        case TFieldType::String:
        case TFieldType::Memo:
            // Text already held as a QString passes unchanged; any other type is turned into text.
            return v.typeId() == QMetaType::QString ? v : QVariant(v.toString());
        case TFieldType::Integer:
            // Whole numbers are held as qint64 and reals as double, whatever width or type the
            // store returned.
            return QVariant(v.toLongLong());
        case TFieldType::Float:
            return QVariant(v.toDouble());
        case TFieldType::Boolean:
            if (v.typeId() == QMetaType::QString) {
                // Text is trimmed and uppercased: " yes " becomes "YES" and is true, while "0",
                // "no" or any other word is false.
                const QString s = v.toString().trimmed().toUpper();
                return QVariant(s.startsWith(u'T') || s.startsWith(u'Y') || s == QLatin1String("1"));
            }
            return QVariant(v.toBool());
        case TFieldType::Date:
            if (v.typeId() == QMetaType::QDate) return v;
            if (v.typeId() == QMetaType::QDateTime) return QVariant(v.toDateTime().date());
            {
                const QString s = v.toString();
                // Only the first ten characters are read as an ISO date, so "2024-03-07 10:00:00"
                // gives 2024-03-07; unreadable text becomes null rather than an invalid QDate.
                QDate d = QDate::fromString(s.left(10), Qt::ISODate);
                return d.isValid() ? QVariant(d) : QVariant();
            }
        case TFieldType::DateTime:
            if (v.typeId() == QMetaType::QDateTime) return v;
            // A bare date becomes a date-time at the start of that day.
            if (v.typeId() == QMetaType::QDate) return QVariant(v.toDate().startOfDay());
            {
                QString s = v.toString();
                // A space separator becomes 'T', so "2024-03-07 10:00:00" is read as ISO.
                s.replace(u' ', u'T');
                QDateTime d = QDateTime::fromString(s, Qt::ISODate);
                return d.isValid() ? QVariant(d) : QVariant();
            }
        case TFieldType::Blob:
            return QVariant(v.toByteArray());
        case TFieldType::Unknown:
            return v;
    }
    return v;
}

// Null equals only null; otherwise QVariant's own comparison decides, and callers that also need
// the same held type check typeId themselves.
bool SameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a == b;
}

}  // namespace

// ---------------------------------------------------------------- TField

bool TField::IsNull() const { return Value().isNull(); }

// A closed data set reads as null; otherwise the value comes from the current record, loaded on
// first use, and an index past its end reads as null.
QVariant TField::Value() const {
    if (!dataSet_->Active()) return QVariant();
    return dataSet_->Current().value(index_);
}

// The value as it was when Edit or Append began; outside editing it is just the current value.
QVariant TField::OldValue() const {
    if (!dataSet_->IsEditing()) return Value();
    return dataSet_->old_.value(index_);
}

// Null shows as empty text. A Float is printed with 15 significant digits, so 0.1 shows as "0.1"
// rather than a long binary expansion.
QString TField::ValueToText(const QVariant& v) const {
    if (!v.isValid() || v.isNull()) return QString();
    switch (def_.type) {
        case TFieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case TFieldType::Date: return DataSetIsoDate(v.toDate());
        case TFieldType::DateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case TFieldType::Float: return QString::number(v.toDouble(), 'g', 15);
        default: return v.toString();
    }
}

QString TField::AsString() const { return ValueToText(Value()); }
// The 64-bit value is cut to int with static_cast.
int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

qint64 TField::AsLargeInt() const {
    const QVariant v = Value();
    // A Float field is rounded to the nearest whole number: 2.6 gives 3.
    if (def_.type == TFieldType::Float) return qRound64(v.toDouble());
    return v.toLongLong();
}

double TField::AsFloat() const { return Value().toDouble(); }

bool TField::AsBoolean() const {
    const QVariant v = Value();
    // Boolean fields and nulls are read directly, a null giving false; other types go through the
    // same rules as held Boolean values, so a text "Y" is true.
    if (def_.type == TFieldType::Boolean || v.isNull()) return v.toBool();
    return Canonical(TFieldDef{def_.name, TFieldType::Boolean}, v).toBool();
}

// A DateTime field yields its date part, and text is read as an ISO date; anything unreadable
// gives a null QDate.
QDate TField::AsDate() const { return Canonical(TFieldDef{def_.name, TFieldType::Date}, Value()).toDate(); }

QDateTime TField::AsDateTime() const {
    return Canonical(TFieldDef{def_.name, TFieldType::DateTime}, Value()).toDateTime();
}

// Turns text a user typed into the held form for this field's type. On failure it returns false
// and, if asked, an error quoting the untrimmed text.
bool TField::TextToValue(const QString& text, QVariant& value, QString* error) const {
    const QString t = text.trimmed();
    auto bad = [&](const char* kind) {
        if (error) *error = QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(kind));
        return false;
    };
    // Text-like types keep the text exactly, spaces included, and a Blob keeps its UTF-8 bytes.
    switch (def_.type) {
        case TFieldType::String:
        case TFieldType::Memo:
        case TFieldType::Unknown:
            value = text;
            return true;
        case TFieldType::Blob:
            value = text.toUtf8();
            return true;
        default:
            break;
    }
    // For every other type a blank entry, after trimming, means null.
    if (t.isEmpty()) {
        value = QVariant();
        return true;
    }
    bool ok = false;
    switch (def_.type) {
        case TFieldType::Integer: {
            // The whole text must be a number: "12a" fails.
            const qint64 n = t.toLongLong(&ok);
            if (!ok) return bad("integer");
            value = n;
            return true;
        }
        case TFieldType::Float: {
            // The user's locale form is tried first, such as "1,5" where the comma is the decimal
            // sign, then the C form "1.5".
            double d = QLocale().toDouble(t, &ok);
            if (!ok) d = t.toDouble(&ok);
            if (!ok) return bad("floating point");
            value = d;
            return true;
        }
        case TFieldType::Boolean: {
            // TRUE, T, YES, Y and 1 are true; FALSE, F, NO, N and 0 are false, with case ignored;
            // any other word fails.
            const QString u = t.toUpper();
            if (u == QLatin1String("TRUE") || u == QLatin1String("T") || u == QLatin1String("YES") ||
                u == QLatin1String("Y") || u == QLatin1String("1"))
                value = true;
            else if (u == QLatin1String("FALSE") || u == QLatin1String("F") || u == QLatin1String("NO") ||
                     u == QLatin1String("N") || u == QLatin1String("0"))
                value = false;
            else
                return bad("boolean");
            return true;
        }
        case TFieldType::Date: {
            // ISO is tried first, then the locale's short date form.
            QDate d = QDate::fromString(t, Qt::ISODate);
            if (!d.isValid()) d = QLocale().toDate(t, QLocale::ShortFormat);
            if (!d.isValid()) return bad("date");
            value = d;
            return true;
        }
        case TFieldType::DateTime: {
            QString s = t;
            // A space between date and time is accepted as the ISO 'T'.
            s.replace(u' ', u'T');
            QDateTime d = QDateTime::fromString(s, Qt::ISODate);
            if (!d.isValid()) d = QLocale().toDateTime(t, QLocale::ShortFormat);
            if (!d.isValid()) return bad("date and time");
            value = d;
            return true;
        }
        default:
            break;
    }
    value = text;
    return true;
}

bool TField::SetAsString(const QString& text) {
    QVariant v;
    QString error;
    // A parse failure goes through the data set's Fail, so it is logged and can be shown, and the
    // record is left unchanged.
    if (!TextToValue(text, v, &error)) return dataSet_->Fail(error);
    return dataSet_->SetFieldValue(this, v);
}

bool TField::SetValue(const QVariant& value) {
    // Non-empty text for a non-text field is parsed as if typed, so "42" on an Integer field
    // becomes 42.
    if (value.isValid() && !value.isNull() && value.typeId() == QMetaType::QString &&
        def_.type != TFieldType::String && def_.type != TFieldType::Memo)
        return SetAsString(value.toString());
    if (value.isValid() && !value.isNull() && def_.type == TFieldType::Integer) {
        bool ok = false;
        value.toLongLong(&ok);
        // A value that does not convert to a whole number is refused, except a bool.
        if (!ok && value.typeId() != QMetaType::Bool)
            return dataSet_->Fail(QStringLiteral("'%1' is not a valid integer value").arg(value.toString()));
    }
    return dataSet_->SetFieldValue(this, Canonical(def_, value));
}

// The form a value read from the store takes in the record buffer.
QVariant TField::HeldForm(const QVariant& storeValue) const { return Canonical(def_, storeValue); }

// Applies the same checks and conversions as the setters without touching any record. It tells
// whether the result equals current, value and type alike, and yields the form the store is given.
bool TField::PostedForm(const QVariant& value, const QVariant& current, QVariant& stored, bool* unchanged,
                        QString* error) const {
    QVariant v;
    // The same conversions as SetAsString and SetValue.
    if (value.typeId() == QMetaType::QString) {
        if (!TextToValue(value.toString(), v, error)) return false;
    } else {
        if (value.isValid() && !value.isNull() && def_.type == TFieldType::Integer) {
            bool ok = false;
            value.toLongLong(&ok);
            if (!ok && value.typeId() != QMetaType::Bool) {
                if (error) *error = QStringLiteral("'%1' is not a valid integer value").arg(value.toString());
                return false;
            }
        }
        v = Canonical(def_, value);
    }
    // The typeId test makes values of different held types count as a change even when QVariant's
    // comparison calls them equal.
    if (unchanged) *unchanged = SameValue(current, v) && current.typeId() == v.typeId();
    stored = TDataSet::StorageValue(def_, v);
    return true;
}

// ---------------------------------------------------------------- TDataLink

TDataLink::~TDataLink() {
    // Leaving the source's list keeps Notify from reaching a destroyed link.
    if (source_) source_->links_.removeAll(this);
}

// Moves the link from its old source's list to the new one's, then tells the link itself, through
// its own DataEvent, that the active state may differ, even when the new source is null.
void TDataLink::SetDataSource(TDataSource* source) {
    if (source_ == source) return;
    if (source_) source_->links_.removeAll(this);
    source_ = source;
    if (source_) source_->links_.append(this);
    DataEvent(TDataEvent::ActiveChange, nullptr);
}

TDataSet* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

bool TDataLink::Active() const {
    TDataSet* ds = DataSet();
    return ds && ds->Active();
}

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(QObject* parent) : QObject(parent) {}

TDataSource::~TDataSource() {
    // Handlers may already be gone: only the links hear of the parting.
    blockSignals(true);
    // Leaving the data set's list keeps it from notifying this source again.
    SetDataSet(nullptr);
    // The links keep existing but lose their pointer here, so their destructors do not reach a
    // source that is gone.
    const QList<TDataLink*> links = links_;
    for (TDataLink* l : links) l->source_ = nullptr;
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet_ == dataSet) return;
    if (dataSet_) dataSet_->sources_.removeAll(this);
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->sources_.append(this);
    Notify(TDataEvent::ActiveChange, nullptr);
}

// The gate controls use before writing. It returns true when editing has already begun, and false
// when auto-edit is off. With auto-append off, an empty data set is not put into edit, because
// Edit on an empty set appends.
bool TDataSource::Edit() {
    if (!dataSet_ || !dataSet_->Active()) return false;
    if (dataSet_->IsEditing()) return true;
    if (!autoEdit_) return false;
    if (!autoAppend_ && dataSet_->IsEmpty()) return false;
    return dataSet_->Edit();
}

// Goes over a copy of the links and skips any that an earlier handler removed. The result is false
// if any link refuses, and UpdateData is signalled only when all links accept.
bool TDataSource::Notify(TDataEvent event, TField* field) {
    bool ok = true;
    const QList<TDataLink*> links = links_;
    for (TDataLink* l : links) {
        if (!links_.contains(l)) continue;
        if (!l->DataEvent(event, field)) ok = false;
    }
    switch (event) {
        case TDataEvent::ActiveChange:
        case TDataEvent::DataSetChange:
        case TDataEvent::Scroll:
        case TDataEvent::RecordChange:
            emit DataChange(nullptr);
            break;
        case TDataEvent::FieldChange:
            emit DataChange(field);
            break;
        case TDataEvent::StateChange:
            emit StateChange();
            break;
        case TDataEvent::UpdateData:
            if (ok) emit UpdateData();
            break;
    }
    // An ActiveChange also counts as a state change, so it emits both DataChange and StateChange.
    if (event == TDataEvent::ActiveChange) emit StateChange();
    return ok;
}

// ---------------------------------------------------------------- master link

class TDataSet::MasterLink : public TDataLink {
public:
    explicit MasterLink(TDataSet* detail) : detail_(detail) {}
    ~MasterLink() override { SetDataSource(nullptr); }

protected:
    bool DataEvent(TDataEvent event, TField* field) override {
        // Every master event goes to the detail, which decides itself whether its rows need
        // re-filtering.
        detail_->MasterChanged(event, field);
        return true;
    }

private:
    TDataSet* detail_;
};

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}

// By the time this runs the store's own part is gone (its members went
// with it), so nothing here may reach it through a virtual call: only this
// layer's state is let go, and nobody hears of it.
TDataSet::~TDataSet() {
    // Raising the counter holds back any event raised while tearing down; blocking signals
    // silences the rest.
    ++disableCount_;
    blockSignals(true);
    if (Active()) Deactivate();
    masterLink_.reset();
    // Each source still alive drops its pointer so it never reaches this object again.
    const auto sources = sources_;
    for (const QPointer<TDataSource>& s : sources)
        if (s) s->dataSet_ = nullptr;
}

// Keeps the message for the caller, logs it with the object's name, and shows it when
// reportErrors_ is set. It always returns false, so callers can write return Fail(...).
bool TDataSet::Fail(const QString& message) {
    lastError_ = message;
    qCWarning(lcDatabase).noquote() << objectName() << message;
    if (reportErrors_) Prompt::MessageBox(message, Prompt::DlgType::Error, Prompt::Buttons::OK);
    return false;
}

void TDataSet::DataEvent(TDataEvent event, TField* field) {
    // While controls are disabled, events are only noted. UpdateData still passes, so a Post made
    // meanwhile still collects what controls hold.
    if (disableCount_ > 0 && event != TDataEvent::UpdateData) {
        eventsPending_ = true;
        return;
    }
    const auto sources = sources_;
    // A copy of the list is walked, and sources already destroyed are skipped through their
    // QPointer.
    for (const QPointer<TDataSource>& s : sources)
        if (s) s->Notify(event, field);
}

// Disable calls nest by count. When the last one is lifted and anything was held back, one
// DataSetChange and one StateChange stand for all of it. A call at zero does nothing.
void TDataSet::EnableControls() {
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && eventsPending_) {
        eventsPending_ = false;
        DataEvent(TDataEvent::DataSetChange);
        DataEvent(TDataEvent::StateChange);
    }
}

// Listeners hear of the state only when it actually changes.
void TDataSet::SetState(State s) {
    if (state_ == s) return;
    state_ = s;
    DataEvent(TDataEvent::StateChange);
}

TField* TDataSet::Field(int index) const {
    if (index < 0 || index >= FieldCount()) return nullptr;
    return fields_[static_cast<size_t>(index)].get();
}

// Names match with case ignored, and the first match in field order wins.
TField* TDataSet::FindField(const QString& name) const {
    for (const auto& f : fields_)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) {
    TField* f = FindField(name);
    // A missing name is reported through Fail, unlike FindField, which stays silent.
    if (!f) Fail(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    return f;
}

QStringList TDataSet::FieldNames() const {
    QStringList names;
    for (const auto& f : fields_) names << f->FieldName();
    return names;
}

QVariant TDataSet::Value(const QString& fieldName) const {
    TField* f = FindField(fieldName);
    return f ? f->Value() : QVariant();
}

bool TDataSet::SetValue(const QString& fieldName, const QVariant& value) {
    TField* f = FieldByName(fieldName);
    return f && f->SetValue(value);
}

// The order is: the store opens and gives its field list, TFields are built, and the master range
// is set before the first requery so the first rows are already filtered. A failed requery closes
// the store again and drops the fields.
bool TDataSet::Open() {
    if (Active()) return true;
    ClearError();
    QList<TFieldDef> defs;
    if (!InternalOpen(defs)) return Fail(lastError_.isEmpty() ? QStringLiteral("Cannot open %1").arg(objectName()) : lastError_);
    defs_ = defs;
    fields_.clear();
    // Each TField holds its index into defs_ and into every record vector.
    for (int i = 0; i < defs_.size(); ++i) fields_.emplace_back(new TField(this, i, defs_[i]));
    linkApplied_ = false;
    if (masterLink_) {
        bool noRows = false;
        const QVariantList values = MasterValues(&noRows);
        // Detail link fields pair with master fields by position, and any extra detail names are
        // ignored.
        const QStringList link = LinkFields().mid(0, masterFields_.size());
        InternalSetLinkRange(link, values, noRows);
        linkValues_ = values;
        linkNoRows_ = noRows;
        linkApplied_ = true;
    }
    if (!InternalRequery()) {
        const QString e = lastError_;
        InternalClose();
        fields_.clear();
        return Fail(e);
    }
    state_ = State::Browse;
    modified_ = false;
    // With rows, the cursor starts on the first row with BOF set; with none, the position is -1
    // and BOF and EOF are both set.
    MoveTo(InternalRecordCount() > 0 ? 0 : -1, true, InternalRecordCount() == 0);
    DataEvent(TDataEvent::ActiveChange);
    emit afterOpen();
    emit afterScroll();
    return true;
}

void TDataSet::Close() {
    if (!Active()) return;
    emit beforeClose();
    InternalClose();
    Deactivate();
    emit afterClose();
}

// Fields are destroyed only after the ActiveChange notice, so a listener reacting to it still
// finds valid TField objects.
void TDataSet::Deactivate() {
    state_ = State::Inactive;
    pos_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    cur_.clear();
    curValid_ = false;
    old_.clear();
    DataEvent(TDataEvent::ActiveChange);
    fields_.clear();
}

int TDataSet::RecordCount() const { return Active() ? InternalRecordCount() : 0; }

// Numbers count from 1; a closed set, an insert in progress or an empty set all give 0.
int TDataSet::RecNo() const {
    if (!Active()) return 0;
    if (state_ == State::Insert) return 0;
    return pos_ + 1;
}

const QVector<QVariant>& TDataSet::Current() const {
    // Loading is only a cache fill, so a const reader may trigger it.
    if (!curValid_) const_cast<TDataSet*>(this)->LoadCurrent();
    return cur_;
}

bool TDataSet::LoadCurrent() {
    const int n = InternalRecordCount();
    // Nulls are filled in first, so an empty set or a failed fetch still leaves a full-width
    // record that reads as null.
    cur_ = QVector<QVariant>(defs_.size());
    curValid_ = true;
    if (pos_ < 0 || pos_ >= n) {
        pos_ = n > 0 ? qBound(0, pos_, n - 1) : -1;
        if (pos_ < 0) return true;
    }
    // When the wanted row is the one after the last fetched, the store is asked for 32 more rows
    // as well: after row 9, row 10 gets read-ahead, while a jump to row 50 does not. A
    // lastFetched_ of -2 never counts as sequential.
    const int ahead = (pos_ == lastFetched_ + 1) ? 32 : 0;
    QVector<QVariant> values;
    FetchResult r = InternalFetch(pos_, values, ahead);
    // A store reports Missing when the row has gone. After a reread the cursor is clamped to the
    // new row count and fetched once more without read-ahead.
    if (r == FetchResult::Missing) {
        // Someone else deleted the row: reread the rows and stay near.
        if (!InternalRequery()) return Fail(lastError_);
        const int m = InternalRecordCount();
        pos_ = m > 0 ? qBound(0, pos_, m - 1) : -1;
        if (pos_ < 0) return true;
        r = InternalFetch(pos_, values, 0);
    }
    if (r != FetchResult::Ok) return Fail(lastError_);
    lastFetched_ = pos_;
    // Store values are put in held form; if the store returned fewer values than fields, the rest
    // stay null.
    for (int i = 0; i < defs_.size() && i < values.size(); ++i) cur_[i] = Canonical(defs_[i], values[i]);
    return true;
}

// Clamps the row to the rows present and only marks the record stale. An empty set gives a
// position of -1 and sets both flags.
void TDataSet::MoveTo(int row, bool bofFlag, bool eofFlag) {
    // The record itself is read when someone looks at it.
    const int n = InternalRecordCount();
    pos_ = n > 0 ? qBound(0, row, n - 1) : -1;
    curValid_ = false;
    const bool empty = n == 0;
    bof_ = bofFlag || empty;
    eof_ = eofFlag || empty;
}

// Any move first posts a pending edit, and a failed post stops the move.
bool TDataSet::CheckBrowseMode() {
    if (!Active()) return Fail(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    if (IsEditing()) return Post();
    return true;
}

void TDataSet::First() {
    if (!CheckBrowseMode()) return;
    MoveTo(InternalRecordCount() > 0 ? 0 : -1, true, false);
    DataEvent(TDataEvent::Scroll);
    emit afterScroll();
}

void TDataSet::Last() {
    if (!CheckBrowseMode()) return;
    MoveTo(InternalRecordCount() - 1, false, true);
    DataEvent(TDataEvent::Scroll);
    emit afterScroll();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// With 5 rows, standing on row 3 and moving +4 gives a target of 7, clamped to 4 with EOF set, and
// the move returns 1. The return is how far the cursor really moved.
int TDataSet::MoveBy(int distance) {
    if (!CheckBrowseMode()) return 0;
    const int n = InternalRecordCount();
    if (n == 0) {
        bof_ = eof_ = true;
        return 0;
    }
    int target = pos_ + distance;
    bool bofFlag = false, eofFlag = false;
    if (target >= n) {
        target = n - 1;
        eofFlag = true;
    }
    if (target < 0) {
        target = 0;
        bofFlag = true;
    }
    const int moved = target - pos_;
    // No Scroll event is sent when the cursor cannot move.
    if (moved == 0) {
        // Standing at an end: only the flag changes.
        bof_ = bof_ || bofFlag;
        eof_ = eof_ || eofFlag;
        if (distance > 0) eof_ = true;
        if (distance < 0) bof_ = true;
        return 0;
    }
    MoveTo(target, bofFlag, eofFlag);
    DataEvent(TDataEvent::Scroll);
    emit afterScroll();
    return moved;
}

bool TDataSet::SetRecNo(int recNo) {
    if (!CheckBrowseMode()) return false;
    const int n = InternalRecordCount();
    // A row number out of range returns false without an error message.
    if (recNo < 1 || recNo > n) return false;
    if (recNo - 1 == pos_) return true;
    MoveTo(recNo - 1, false, false);
    DataEvent(TDataEvent::Scroll);
    emit afterScroll();
    return true;
}

QVariant TDataSet::Bookmark() const {
    // A store-given identity for the current row, or null when there is no row.
    if (!Active() || pos_ < 0) return QVariant();
    return InternalBookmark(pos_);
}

bool TDataSet::GotoBookmark(const QVariant& bookmark) {
    if (!CheckBrowseMode() || !bookmark.isValid()) return false;
    // A bookmark whose row the store no longer finds gives -1, and the cursor stays put.
    const int row = InternalBookmarkRow(bookmark);
    if (row < 0 || row >= InternalRecordCount()) return false;
    MoveTo(row, false, false);
    DataEvent(TDataEvent::Scroll);
    emit afterScroll();
    return true;
}

// Rereads the rows, then returns to the bookmarked row. If that row is gone, the same index is
// kept, clamped: standing on row 7 with 5 rows left gives row 4. No event is sent; callers send
// their own.
bool TDataSet::Resync(const QVariant& bookmark) {
    if (!InternalRequery()) return Fail(lastError_);
    int row = bookmark.isValid() ? InternalBookmarkRow(bookmark) : -1;
    if (row < 0) row = qMin(pos_, InternalRecordCount() - 1);
    MoveTo(row, false, false);
    return true;
}

bool TDataSet::Refresh() {
    if (!CheckBrowseMode()) return false;
    if (!Resync(Bookmark())) return false;
    DataEvent(TDataEvent::DataSetChange);
    return true;
}

bool TDataSet::Edit() {
    if (!Active()) return Fail(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    if (IsEditing()) return true;
    if (!CanModify()) return Fail(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    // On an empty set, Edit starts a new record instead.
    if (InternalRecordCount() == 0) return Append();
    // Edit what the store holds now, not an older copy.
    InternalForget(pos_);
    QVector<QVariant> fresh;
    const FetchResult r = InternalFetch(pos_, fresh, 0);
    if (r == FetchResult::Error) return Fail(lastError_);
    if (r == FetchResult::Missing) {
        // Deleted elsewhere meanwhile: show what is left, edit nothing.
        Resync(QVariant());
        DataEvent(TDataEvent::DataSetChange);
        return Fail(QStringLiteral("%1: Record was deleted by another user").arg(objectName()));
    }
    // old_ keeps this fresh copy for OldValue, and no field counts as changed yet.
    cur_ = QVector<QVariant>(defs_.size());
    for (int i = 0; i < defs_.size() && i < fresh.size(); ++i) cur_[i] = Canonical(defs_[i], fresh[i]);
    curValid_ = true;
    old_ = cur_;
    changed_ = QVector<bool>(defs_.size(), false);
    modified_ = false;
    SetState(State::Edit);
    DataEvent(TDataEvent::RecordChange);
    return true;
}

bool TDataSet::Append() {
    if (!CheckBrowseMode()) return false;
    if (!CanModify()) return Fail(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    // savedPos_ is the row to return to on Cancel, or if the store does not report where the new
    // row landed.
    savedPos_ = pos_;
    cur_ = QVector<QVariant>(defs_.size());
    curValid_ = true;
    old_ = cur_;
    changed_ = QVector<bool>(defs_.size(), false);
    // Link fields are prefilled from the master's current values, so a new detail row belongs to
    // the master row shown.
    if (masterLink_ && !linkNoRows_) {
        const QStringList link = LinkFields().mid(0, masterFields_.size());
        for (int i = 0; i < link.size() && i < linkValues_.size(); ++i)
            if (TField* f = FindField(link[i])) cur_[f->Index()] = Canonical(defs_[f->Index()], linkValues_[i]);
    }
    state_ = State::Insert;
    modified_ = false;
    // newRecord fires before controls hear of the insert, so handlers can set defaults first.
    emit newRecord();
    DataEvent(TDataEvent::StateChange);
    DataEvent(TDataEvent::DataSetChange);
    return true;
}

bool TDataSet::SetFieldValue(TField* field, const QVariant& value) {
    if (!IsEditing()) {
        return Fail(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    }
    if (field->ReadOnly()) return Fail(QStringLiteral("Field '%1' cannot be modified").arg(field->FieldName()));
    const int i = field->Index();
    // Setting the same value of the same type is a no-op: no FieldChange is sent and the record is
    // not marked modified.
    if (SameValue(cur_[i], value) && cur_[i].typeId() == value.typeId()) return true;
    cur_[i] = value;
    changed_[i] = true;
    modified_ = true;
    DataEvent(TDataEvent::FieldChange, field);
    return true;
}

// Maps a held value to what the store is given. String is never null, and a null becomes ''. An
// empty Memo becomes a typed null. Boolean becomes 1 or 0, or a null Int. Date and DateTime become
// text such as "2024-03-07" and "2024-03-07 10:00:00".
QVariant TDataSet::StorageValue(const TFieldDef& def, const QVariant& v) {
    const bool empty = !v.isValid() || v.isNull();
    switch (def.type) {
        case TFieldType::String: {
            // A null QString would be bound as NULL: '' must be a real empty text.
            const QString s = empty ? QString() : v.toString();
            return s.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(s);
        }
        case TFieldType::Memo:
            if (empty || v.toString().isEmpty()) return QVariant(QMetaType(QMetaType::QString));
            return QVariant(v.toString());
        case TFieldType::Boolean:
            return empty ? QVariant(QMetaType(QMetaType::Int)) : QVariant(v.toBool() ? 1 : 0);
        case TFieldType::Date:
            return empty ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toDate().toString(Qt::ISODate));
        case TFieldType::DateTime:
            return empty ? QVariant(QMetaType(QMetaType::QString))
                         : QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        default:
            return v;
    }
}

// True when anything is connected to beforePost.
bool TDataSet::ChecksPosts() const { return isSignalConnected(QMetaMethod::fromSignal(&TDataSet::beforePost)); }

bool TDataSet::Post() {
    if (!Active()) return Fail(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    if (!IsEditing()) return true;
    // Controls write what the user typed first.
    bool controlsOk = true;
    // Each control first writes what it holds. If any refuses, the post stops and the record stays
    // in edit.
    const auto sources = sources_;
    for (const QPointer<TDataSource>& s : sources)
        if (s && !s->Notify(TDataEvent::UpdateData, nullptr)) controlsOk = false;
    if (!controlsOk) return false;
    // The flag is cleared before beforePost so a handler can set it to stop this post. It is
    // cleared again afterwards so the next post starts clean.
    abortPost_ = false;
    emit beforePost();
    if (abortPost_) {
        abortPost_ = false;
        return false;
    }
    QVector<QVariant> values(defs_.size());
    for (int i = 0; i < defs_.size(); ++i) values[i] = StorageValue(defs_[i], cur_[i]);
    ClearError();
    if (state_ == State::Insert) {
        // A numbered id left empty is the store's to give.
        for (int i = 0; i < defs_.size(); ++i)
            if (defs_[i].autoInc && cur_[i].isNull()) values[i] = QVariant();
        int row = -1;
        if (!InternalInsert(values, row)) return Fail(lastError_);
        // The store may say where the new row landed. If not, the row held before Append is used,
        // clamped to the last row.
        pos_ = row >= 0 ? row : qMin(savedPos_, InternalRecordCount() - 1);
    } else {
        bool any = false;
        for (bool c : changed_) any = any || c;
        // An Edit in which no field changed writes nothing to the store but still returns to
        // browsing.
        if (any) {
            int row = pos_;
            if (!InternalUpdate(row, values, changed_)) return Fail(lastError_);
            pos_ = row >= 0 ? row : qMin(pos_, InternalRecordCount() - 1);
        }
    }
    const bool wasInsert = state_ == State::Insert;
    state_ = State::Browse;
    modified_ = false;
    // Resetting lastFetched_ keeps the next read from counting as sequential.
    lastFetched_ = -2;
    MoveTo(pos_, false, false);
    DataEvent(TDataEvent::StateChange);
    // An insert changes which rows there are, while an update changes only this record.
    DataEvent(wasInsert ? TDataEvent::DataSetChange : TDataEvent::RecordChange);
    emit afterPost();
    return true;
}

void TDataSet::Cancel() {
    if (!IsEditing()) return;
    const bool wasInsert = state_ == State::Insert;
    state_ = State::Browse;
    modified_ = false;
    // Marking the record stale through MoveTo drops the unposted values; the next read reloads the
    // stored row.
    if (wasInsert) pos_ = savedPos_;
    MoveTo(pos_, false, false);
    DataEvent(TDataEvent::StateChange);
    DataEvent(wasInsert ? TDataEvent::DataSetChange : TDataEvent::RecordChange);
    emit afterCancel();
}

bool TDataSet::Delete() {
    if (!Active()) return Fail(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    // Deleting a record not yet posted just discards it.
    if (state_ == State::Insert) {
        Cancel();
        return true;
    }
    if (InternalRecordCount() == 0 || pos_ < 0)
        return Fail(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
    if (!CanModify()) return Fail(QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
    emit beforeDelete();
    ClearError();
    if (!InternalDelete(pos_)) return Fail(lastError_);
    state_ = State::Browse;
    modified_ = false;
    // The cursor keeps its index, which now holds the following row, or the last row if the
    // deleted one was last.
    MoveTo(qMin(pos_, InternalRecordCount() - 1), false, false);
    DataEvent(TDataEvent::StateChange);
    DataEvent(TDataEvent::DataSetChange);
    emit afterDelete();
    emit afterScroll();
    return true;
}

bool TDataSet::Locate(const QString& fieldNames, const QVariantList& values, int options) {
    if (!CheckBrowseMode()) return false;
    // Field names are separated by ';', so "Name;City" needs exactly two values.
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    if (names.size() != values.size())
        return Fail(QStringLiteral("%1: Locate needs one value per field").arg(objectName()));
    QVector<int> idx;
    QVariantList canon;
    for (int i = 0; i < names.size(); ++i) {
        TField* f = FieldByName(names[i].trimmed());
        if (!f) return false;
        idx << f->Index();
        QVariant v = values[i];
        // Text given for a non-text field is parsed as if typed; if parsing fails, Locate returns
        // false.
        if (v.typeId() == QMetaType::QString && f->DataType() != TFieldType::String &&
            f->DataType() != TFieldType::Memo && f->DataType() != TFieldType::Unknown) {
            QString error;
            if (!f->TextToValue(v.toString(), v, &error)) return false;
        }
        canon << Canonical(defs_[f->Index()], v);
    }
    ClearError();
    int row = InternalLocate(idx, canon, options);
    // Only when nothing was found, no error arose, and the store says a newer row may be missing
    // are the rows reread, once.
    if (row < 0 && lastError_.isEmpty() && InternalMissedNewRow()) {
        // Rows another program added since they were read: read them again,
        // once, and look again.
        if (Resync(Bookmark())) {
            DataEvent(TDataEvent::DataSetChange);
            row = InternalLocate(idx, canon, options);
        }
    }
    if (row < 0) {
        // Not finding a row is not an error: it returns false without a message.
        if (!lastError_.isEmpty()) Fail(lastError_);
        return false;
    }
    MoveTo(row, false, false);
    DataEvent(TDataEvent::Scroll);
    emit afterScroll();
    return true;
}

// The default search fetches every row in order, with read-ahead of 64. Rows that cannot be
// fetched are skipped, and the first match wins.
int TDataSet::InternalLocate(const QVector<int>& fields, const QVariantList& values, int options) {
    const int n = InternalRecordCount();
    QVector<QVariant> row;
    for (int r = 0; r < n; ++r) {
        if (InternalFetch(r, row, 64) != FetchResult::Ok) continue;
        bool match = true;
        for (int k = 0; k < fields.size() && match; ++k) {
            const TFieldDef& def = defs_[fields[k]];
            const QVariant have = Canonical(def, row.value(fields[k]));
            const QVariant& want = values[k];
            // An empty text is stored as '' or NULL: for a text field both are "empty".
            const bool text = def.type == TFieldType::String || def.type == TFieldType::Memo;
            // For non-text fields, null matches only null.
            if (!text && (want.isNull() || have.isNull())) {
                match = want.isNull() && have.isNull();
            } else if (text || want.typeId() == QMetaType::QString) {
                // Text is compared with the case and partial-key options: with loPartialKey, "Sm"
                // matches "Smith". A null text value reads as "", so it matches an empty wanted
                // text.
                const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
                const QString h = have.toString(), w = want.toString();
                match = (options & loPartialKey) ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                match = SameValue(have, Canonical(def, want));
            }
        }
        if (match) return r;
    }
    return -1;
}

bool TDataSet::InternalInsert(QVector<QVariant>&, int&) {
    // By default the store refuses every change; a store that can write overrides these hooks.
    lastError_ = QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName());
    return false;
}

bool TDataSet::InternalUpdate(int&, QVector<QVariant>&, const QVector<bool>&) {
    lastError_ = QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName());
    return false;
}

bool TDataSet::InternalDelete(int) {
    lastError_ = QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName());
    return false;
}

// By default the master range is ignored and every row stays visible.
void TDataSet::InternalSetLinkRange(const QStringList&, const QVariantList&, bool) {}

QVariant TDataSet::RowValue(int row, int fieldIndex) {
    if (!Active() || fieldIndex < 0 || fieldIndex >= defs_.size()) return QVariant();
    // The row being edited, and the insert row at index RecordCount just past the last row, show
    // the unposted buffer.
    if ((row == pos_ && state_ == State::Edit) || (state_ == State::Insert && row == InternalRecordCount()))
        return cur_.value(fieldIndex);
    if (row < 0 || row >= InternalRecordCount()) return QVariant();
    QVariant held;
    if (InternalCachedValue(row, fieldIndex, held)) return Canonical(defs_[fieldIndex], held);
    QVector<QVariant> values;
    // On a cache miss, one fetch also reads the next windowRows_ - 1 rows, so a grid's visible
    // rows come in together.
    if (InternalFetch(row, values, windowRows_ - 1) != FetchResult::Ok) return QVariant();
    return Canonical(defs_[fieldIndex], values.value(fieldIndex));
}

QString TDataSet::RowText(int row, int fieldIndex) {
    if (!Active() || fieldIndex < 0 || fieldIndex >= defs_.size()) return QString();
    const bool pending = (row == pos_ && state_ == State::Edit) || (state_ == State::Insert && row == InternalRecordCount());
    QString text;
    // Cached text is used only for rows with no unposted values.
    if (!pending && row >= 0 && row < InternalRecordCount() && InternalCachedText(row, fieldIndex, text)) return text;
    return fields_[static_cast<size_t>(fieldIndex)]->ValueToText(RowValue(row, fieldIndex));
}

bool TDataSet::InternalCachedValue(int row, int fieldIndex, QVariant& value) const {
    const QVector<QVariant>* cached = InternalCachedRow(row);
    if (!cached) return false;
    value = cached->value(fieldIndex);
    return true;
}

// ---------------------------------------------------------------- master-detail

void TDataSet::SetMasterSource(TDataSource* master, const QString& masterFields) {
    // Field names are split on ';' and trimmed. A null master removes the link and the range and,
    // when the set is open, rereads all rows.
    masterFields_ = masterFields.split(u';', Qt::SkipEmptyParts);
    for (QString& f : masterFields_) f = f.trimmed();
    if (!master) {
        masterLink_.reset();
        InternalSetLinkRange({}, {}, false);
        linkApplied_ = false;
        if (Active()) Refresh();
        return;
    }
    if (!masterLink_) masterLink_ = std::make_unique<MasterLink>(this);
    // Attaching makes the link send ActiveChange, which applies the new range if the detail is
    // open.
    masterLink_->SetDataSource(master);
}

TDataSource* TDataSet::MasterSource() const { return masterLink_ ? masterLink_->DataSource() : nullptr; }

QVariantList TDataSet::MasterValues(bool* noRows) const {
    QVariantList values;
    TDataSet* m = masterLink_ ? masterLink_->DataSet() : nullptr;
    *noRows = !m || !m->Active() || (m->RecordCount() == 0 && m->GetState() != State::Insert);
    if (*noRows) return values;
    for (const QString& name : masterFields_) {
        TField* f = m->FindField(name);
        const QVariant v = f ? f->Value() : QVariant();
        if (v.isNull()) *noRows = true;
        values << v;
    }
    return values;
}

bool TDataSet::ApplyMasterRange(bool force) {
    bool noRows = false;
    const QVariantList values = MasterValues(&noRows);
    // The same values and noRows flag as last time mean the range stands, unless force is set.
    if (!force && linkApplied_ && noRows == linkNoRows_ && values == linkValues_) return true;
    // A pending detail edit is posted first; if that fails, the old range is kept.
    if (IsEditing() && !Post()) return false;
    const QStringList link = LinkFields().mid(0, masterFields_.size());
    InternalSetLinkRange(link, values, noRows);
    linkValues_ = values;
    linkNoRows_ = noRows;
    linkApplied_ = true;
    return ResetRows();
}

// Rereads under the current range and puts the cursor on the first row with BOF set.
bool TDataSet::ResetRows() {
    if (!Active()) return true;
    if (!InternalRequery()) return Fail(lastError_);
    lastFetched_ = -2;
    MoveTo(InternalRecordCount() > 0 ? 0 : -1, true, false);
    DataEvent(TDataEvent::DataSetChange);
    emit afterScroll();
    return true;
}

void TDataSet::MasterChanged(TDataEvent event, TField* field) {
    // A closed detail ignores the master; Open applies the range itself.
    if (!Active()) return;
    switch (event) {
        case TDataEvent::ActiveChange:
        case TDataEvent::DataSetChange:
        case TDataEvent::Scroll:
        case TDataEvent::RecordChange:
            ApplyMasterRange(false);
            break;
        case TDataEvent::FieldChange:
            // A field change matters only when it is one of the master's linked fields.
            if (field && masterFields_.contains(field->FieldName(), Qt::CaseInsensitive)) ApplyMasterRange(false);
            break;
        default:
            break;
    }
}
