// The XML export of sets and documents ("Lumivardex.xml" in the work
// directory): one writer per command, which reads each document with its
// set, keywords and phrases from the catalogue by key, builds the whole
// text in memory and writes the file in one step at the end, so that a
// cancelled or failed export leaves the old file as it was.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

class TDatabase;
class TSqliteStatement;

class TXML {
public:
    // Starts the text with the declaration of the "[XML]" settings, the
    // style sheet, the document type, the date and the process, then asks
    // whether addresses are written in the "#" form. Nothing is asked when
    // the declaration names an encoding the export cannot write: Error()
    // says so.
    TXML(const QString& fileName, const QString& process);
    ~TXML();
    TXML(const TXML&) = delete;
    TXML& operator=(const TXML&) = delete;

    bool RelativeAddresses = false;

    // The catalogue the documents are read from; false with Error() when
    // its statements cannot be prepared.
    bool SetSources(TDatabase* db);

    enum class Result { Written, Missing, Failed };
    // One Document element with the set and the document of this key;
    // Missing (nothing written) when no document has these ids.
    Result WriteDocument(int id01, int id02, int id03);
    // One Document element with the set and every document of it in key
    // order; the key of the last one in *lastId02 and *lastId03 (0 when the
    // set has none).
    Result WriteDocument(int id01, int* lastId02 = nullptr, int* lastId03 = nullptr);

    // Ends the root element and replaces the file with the text; false
    // with Error() when it cannot be written (the old file stays).
    bool Close();
    QString Error() const { return error_; }
    QString FileName() const { return fileName_; }

    // The text with its quotes, ampersands, apostrophes and angle brackets
    // as entities.
    static QString Escape(const QString& text);
    // The text without the characters XML does not allow at all.
    static QString XmlLegal(const QString& text);
    enum class Encoding { Cp1250, Utf8, Unknown };
    // The encoding an XML declaration names (UTF-8 when it names none);
    // the name it gives in *name.
    static Encoding DeclaredEncoding(const QString& declaration, QString* name = nullptr);
    // The text in that encoding; characters code page 1250 lacks become
    // character references.
    static QByteArray Encode(const QString& text, Encoding encoding);
    static void EncodeInto(QByteArray& out, QStringView text, Encoding encoding);

private:
    struct SetRecord;
    struct DocRecord;
    void WriteElement(const QString& name, const QString& value);
    void WriteTextBody(const QString& name, const QString& memo);
    void WriteLinkBody(const QString& name, const QString& memo);
    // Moves the text built so far into the encoded bytes of the file.
    void Flush();
    // "<name>" or "</name>", each on a line of its own.
    void Open(QStringView name);
    void Close(QStringView name);
    // Appends the text as Escape gives it; false when nothing was appended.
    static bool AppendEscaped(QString& out, QStringView text);
    void WriteSet(const SetRecord& set);
    void WriteFileSystem(const DocRecord& doc);
    bool ReadSet(int id01, SetRecord& set);
    void ReadDocument(TSqliteStatement& q, DocRecord& doc);
    bool Details(TSqliteStatement& q, int id03, QStringList& out);
    bool Exec(TSqliteStatement& q);
    void EndRead();

    QString fileName_;
    QString text_;     // the part not yet encoded
    QByteArray bytes_;  // the file's bytes so far
    Encoding encoding_ = Encoding::Utf8;
    bool open_ = false;
    QString error_;
    TDatabase* db_ = nullptr;
    bool reading_ = false;  // the read transaction this writer began
    std::unique_ptr<TSqliteStatement> set_, doc_, setDocs_, keywords_, phrases_;
    QHash<int, std::shared_ptr<SetRecord>> sets_;
};
