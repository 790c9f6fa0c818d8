-- Lumivardex table script (SQLite dialect).
--
-- One section per table, headed by the table's file name in square
-- brackets; its statement runs to the first empty line or the next header.
-- Ids are numbered by the tables (AUTOINCREMENT never reuses a deleted id)
-- and stay below 1,000,000 because document keys write six digits.
-- Every index a table needs is declared inside its CREATE TABLE, so the
-- table and its indexes are always created, dropped and re-created
-- together. The UNIQUE constraints that lead with a searched column (names,
-- keywords, phrases, authors, words) end in a key of the table and thus
-- never refuse a row; they exist to give the searches their index.
-- Text fields default to '' (empty text is stored as ''), memo fields
-- (TEXT) hold NULL when empty.

[t01_set.db]
CREATE TABLE t01_set (
  Id_01 INTEGER PRIMARY KEY AUTOINCREMENT CHECK (Id_01 < 1000000),
  SetName_01 VARCHAR(128) DEFAULT '',
  Year_01 INTEGER,
  Comment_01 TEXT
)

[t02_disk.db]
CREATE TABLE t02_disk (
  Id_02 INTEGER PRIMARY KEY AUTOINCREMENT CHECK (Id_02 < 1000000),
  Driver_02 VARCHAR(2) DEFAULT '',
  Label_02 VARCHAR(64) DEFAULT '',
  ExtInt_02 BOOLEAN,
  SaveGr_02 VARCHAR(20) DEFAULT '',
  SavePr_02 VARCHAR(20) DEFAULT '',
  UNIQUE (Driver_02, Label_02, Id_02)
)

[t03_files.db]
CREATE TABLE t03_files (
  Id_01 INTEGER NOT NULL,
  Id_02 INTEGER,
  Id_03 INTEGER PRIMARY KEY AUTOINCREMENT CHECK (Id_03 < 1000000),
  Name_03 VARCHAR(128) DEFAULT '',
  Periodical_03 VARCHAR(128) DEFAULT '',
  Year_03 VARCHAR(20) DEFAULT '',
  Volume_03 VARCHAR(20) DEFAULT '',
  Issue_03 VARCHAR(20) DEFAULT '',
  StartPage_03 VARCHAR(20) DEFAULT '',
  EndPage_03 VARCHAR(20) DEFAULT '',
  Title_03 TEXT,
  Publisher_03 VARCHAR(128) DEFAULT '',
  Directory_03 VARCHAR(255) DEFAULT '',
  RastrType_03 VARCHAR(3) DEFAULT '',
  RastrDPI_03 VARCHAR(3) DEFAULT '',
  IsEditor_03 BOOLEAN,
  DOI_03 VARCHAR(128) DEFAULT '',
  Lng_03 VARCHAR(2) DEFAULT '',
  CommLng_03 VARCHAR(2) DEFAULT '',
  Comment_03 TEXT,
  FullName_03 TEXT,
  Date_03 DATE,
  UNIQUE (Id_01, Id_02, Id_03),
  UNIQUE (Name_03, Id_03),
  UNIQUE (Periodical_03, Id_03)
)

[t04_keywords.db]
CREATE TABLE t04_keywords (
  Id_03 INTEGER NOT NULL,
  Keyword_04 VARCHAR(64) NOT NULL DEFAULT '',
  PRIMARY KEY (Id_03, Keyword_04),
  UNIQUE (Keyword_04, Id_03)
)

[t05_phrases.db]
CREATE TABLE t05_phrases (
  Id_03 INTEGER NOT NULL,
  Phrase_05 VARCHAR(128) NOT NULL DEFAULT '',
  PRIMARY KEY (Id_03, Phrase_05),
  UNIQUE (Phrase_05, Id_03)
)

[t06_author.db]
CREATE TABLE t06_author (
  Id_03 INTEGER NOT NULL,
  Id_06 INTEGER NOT NULL,
  Author_06 VARCHAR(128) DEFAULT '',
  PRIMARY KEY (Id_03, Id_06),
  UNIQUE (Author_06, Id_03, Id_06)
)

[t07_wrds.db]
CREATE TABLE t07_wrds (
  Id_03 INTEGER NOT NULL,
  Wrd_07 VARCHAR(128) NOT NULL DEFAULT '',
  PRIMARY KEY (Id_03, Wrd_07),
  UNIQUE (Wrd_07, Id_03)
)

[keyword.db]
CREATE TABLE keyword (
  Kw VARCHAR(64) NOT NULL DEFAULT '' PRIMARY KEY
)

[phrases.db]
CREATE TABLE phrases (
  Word VARCHAR(64) NOT NULL DEFAULT '',
  Phrase VARCHAR(128) NOT NULL DEFAULT '',
  PRIMARY KEY (Word, Phrase)
)

[kw_replace.db]
CREATE TABLE kw_replace (
  Word VARCHAR(64) NOT NULL DEFAULT '' PRIMARY KEY,
  Kw VARCHAR(64) DEFAULT ''
)

[ommit.db]
CREATE TABLE ommit (
  Word VARCHAR(64) NOT NULL DEFAULT '' PRIMARY KEY
)

[similar.db]
CREATE TABLE similar (
  Id_03a INTEGER,
  Id_03b INTEGER,
  Cnt INTEGER
)

[sel.db]
CREATE TABLE sel (
  Id_01 INTEGER,
  Id_02 INTEGER,
  Id_03 INTEGER
)

[wrds.db]
CREATE TABLE wrds (
  wrd VARCHAR(128) NOT NULL DEFAULT '' PRIMARY KEY,
  cnt INTEGER,
  weight REAL,
  actualized BOOLEAN
)
