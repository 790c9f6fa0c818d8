// The names of the catalogue's tables and fields, written once. Code
// names a table or field through these constants only, so that a mistyped
// name fails to compile instead of reaching the database (where an unknown
// field would be offered for creation).
#pragma once
#include <QString>
#include <QStringList>
#include <initializer_list>

// SQL names of the tables (the file names "t03_files.db" are in
// CatalogueDB).
namespace Tbl {
inline const QString t01_set = QStringLiteral("t01_set");
inline const QString t02_disk = QStringLiteral("t02_disk");
inline const QString t03_files = QStringLiteral("t03_files");
inline const QString t04_keywords = QStringLiteral("t04_keywords");
inline const QString t05_phrases = QStringLiteral("t05_phrases");
inline const QString t06_author = QStringLiteral("t06_author");
inline const QString t07_wrds = QStringLiteral("t07_wrds");
inline const QString keyword = QStringLiteral("keyword");
inline const QString phrases = QStringLiteral("phrases");
inline const QString kw_replace = QStringLiteral("kw_replace");
inline const QString ommit = QStringLiteral("ommit");
inline const QString similar = QStringLiteral("similar");
inline const QString sel = QStringLiteral("sel");
inline const QString wrds = QStringLiteral("wrds");
}  // namespace Tbl

// Field names; a field that several tables share (Id_03) is named once.
namespace Fld {
// t01_set
inline const QString Id_01 = QStringLiteral("Id_01");
inline const QString SetName_01 = QStringLiteral("SetName_01");
inline const QString Year_01 = QStringLiteral("Year_01");
inline const QString Comment_01 = QStringLiteral("Comment_01");
// t02_disk
inline const QString Id_02 = QStringLiteral("Id_02");
inline const QString Driver_02 = QStringLiteral("Driver_02");
inline const QString Label_02 = QStringLiteral("Label_02");
inline const QString ExtInt_02 = QStringLiteral("ExtInt_02");
inline const QString SaveGr_02 = QStringLiteral("SaveGr_02");
inline const QString SavePr_02 = QStringLiteral("SavePr_02");
// t03_files
inline const QString Id_03 = QStringLiteral("Id_03");
inline const QString Name_03 = QStringLiteral("Name_03");
inline const QString Periodical_03 = QStringLiteral("Periodical_03");
// The periodicals table: Periodical_03 with these two.
inline const QString Abbrev = QStringLiteral("Abbrev");
inline const QString FileName = QStringLiteral("FileName");
inline const QString Year_03 = QStringLiteral("Year_03");
inline const QString Volume_03 = QStringLiteral("Volume_03");
inline const QString Issue_03 = QStringLiteral("Issue_03");
inline const QString StartPage_03 = QStringLiteral("StartPage_03");
inline const QString EndPage_03 = QStringLiteral("EndPage_03");
inline const QString Title_03 = QStringLiteral("Title_03");
inline const QString Publisher_03 = QStringLiteral("Publisher_03");
inline const QString Directory_03 = QStringLiteral("Directory_03");
inline const QString RastrType_03 = QStringLiteral("RastrType_03");
inline const QString RastrDPI_03 = QStringLiteral("RastrDPI_03");
inline const QString IsEditor_03 = QStringLiteral("IsEditor_03");
inline const QString DOI_03 = QStringLiteral("DOI_03");
inline const QString Lng_03 = QStringLiteral("Lng_03");
inline const QString CommLng_03 = QStringLiteral("CommLng_03");
inline const QString Comment_03 = QStringLiteral("Comment_03");
inline const QString FullName_03 = QStringLiteral("FullName_03");
inline const QString Date_03 = QStringLiteral("Date_03");
// Optional: volume, issue and pages as one text, present only where the
// user added it.
inline const QString VlIsPp_03 = QStringLiteral("VlIsPp_03");
// t04_keywords
inline const QString Keyword_04 = QStringLiteral("Keyword_04");
// t05_phrases
inline const QString Phrase_05 = QStringLiteral("Phrase_05");
// t06_author
inline const QString Id_06 = QStringLiteral("Id_06");
inline const QString Author_06 = QStringLiteral("Author_06");
// t07_wrds
inline const QString Wrd_07 = QStringLiteral("Wrd_07");
// keyword
inline const QString Kw = QStringLiteral("Kw");
// phrases
inline const QString Word = QStringLiteral("Word");
inline const QString Phrase = QStringLiteral("Phrase");
// similar
inline const QString Id_03a = QStringLiteral("Id_03a");
inline const QString Id_03b = QStringLiteral("Id_03b");
inline const QString Cnt = QStringLiteral("Cnt");
// wrds
inline const QString wrd = QStringLiteral("wrd");
inline const QString cnt = QStringLiteral("cnt");
inline const QString weight = QStringLiteral("weight");
inline const QString actualized = QStringLiteral("actualized");

// An order or key of several fields: "Id_03;Keyword_04".
inline QString Keys(std::initializer_list<QString> fields) {
    return QStringList(fields).join(u';');
}
}  // namespace Fld
