// RIS records, the tagged text of reference managers: one reference read
// line by line ("TY  - JOUR", "A1  - Smith, J.", ..., "ER  - "), and what
// a completed reference gives a new document of the catalogue.
#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>

#include "DocumentWriter.h"

class TRISimport {
public:
    TRISimport();
    ~TRISimport();
    TRISimport(const TRISimport&) = delete;
    TRISimport& operator=(const TRISimport&) = delete;

    // The tags a record keeps, in their declared order; a list tag keeps
    // every value as an item, a single one joins them with "; ".
    static const QStringList& Tags();
    static bool IsListTag(const QString& tag);

    // Takes one line; true when it ends the record (tag ER). Lines read
    // before the first TY go to the Default sub-record, whose values serve
    // every later record as defaults.
    bool AddLine(const QString& line);
    // The tag of a line of the form "XY  - value" and the value's start
    // (index 6); no tag and start 0 for any other line.
    static void SplitTag(const QString& line, QString& tag, int& valueStart);
    // The field index of a tag (its synonym counted), -1 for a tag the
    // record does not keep.
    static int FieldOfTag(const QString& tag);

    // A single value trimmed, or a list's items as ";"-delimited text
    // (items with blanks, control characters, ";" or quotes in quotes);
    // the Default's value when the record has none.
    QString GetText(const QString& tag) const;
    // Like GetText, but a list gives each item followed by CR LF.
    QString GetLines(const QString& tag) const;
    // The items of a tag (a single value as one item), the Default's when
    // the record has none.
    QStringList Items(const QString& tag) const;

    // The values of a tag as its lines gave them, a single tag's before
    // they are joined; empty values left out. The Default's when the
    // record has none.
    QStringList Values(const QString& tag) const;

    // Empties every tag field; CurrentTag, TY and Default stay.
    void ClearRecord();
    // True when no tag received a value and no TY line was read.
    bool IsEmpty() const;
    // True when a TY line was read since the last ER (or ClearRecord).
    bool Begun() const { return typeLine_; }
    // True when a value of the record was longer than kMaxValue and cut.
    bool Cut() const;

    QString CurrentTag;
    QString TY;
    TRISimport* Default() const { return default_.get(); }

private:
    struct Field {
        bool present = false;  // a list field exists once it got a value
        QString text;          // single-valued fields
        QStringList items;     // list fields; a single field's values one by one
        qsizetype size = 0;    // characters received, separators counted
    };
public:
    static constexpr int kFields = 39;
    // A value longer than this is cut: a damaged or hostile file must not
    // fill the memory with one tag.
    static constexpr qsizetype kMaxValue = 1 << 20;

private:
    std::array<Field, kFields> fields_;
    bool typeLine_ = false;  // a TY line began this record, its code empty or not
    bool cut_ = false;
    std::unique_ptr<TRISimport> default_;
};

// A ";"-delimited text (as GetText writes it) as its items one per line:
// every separator becomes CR LF, enclosing quotes go and doubled quotes
// become one.
QString UnquoteRisList(const QString& text);
// The items of a ";"-delimited text.
QStringList SplitDelimited(const QString& text);
// Items as ";"-delimited text.
QString JoinDelimited(const QStringList& items);

// What a completed RIS record gives a new document: every value as it is
// to be stored (numbers as their decimal text); empty means not set. The
// DOI is bare, as the DOI field holds it; VlIsPp has the volume, issue,
// pages or year texts that are no numbers, written as the volume,
// "(" issue ")", pages and "(" year ")".
struct TRISDocument : TDocumentFields {
    QString Directory;  // L4
    QString Authors;  // ";"-separated names, quotes removed
    QString OtherDOI;  // a second, different DOI of the DO lines, not stored
};
TRISDocument DocumentOfRecord(const TRISimport& rec);
