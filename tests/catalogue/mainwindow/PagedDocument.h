// A document of the catalogue whose directory Q:\doc1\ holds one JPEG page
// (drive Q: is a temporary folder labelled SCANS1), with the image window
// made as the start-up makes it: what a Bitmap view from the main window
// needs.
#pragma once
#include <QImage>

#include "FImages.h"
#include "MainWindowFixture.h"

struct PagedDocument {
    // fileLinks: the document's file links (FullName_03), "" for none.
    PagedDocument(MainCatalogue& m, const QString& fileLinks = QString()) {
        PathUnit::setDrive(u'Q', disk.path(), QStringLiteral("SCANS1"));
        disk.mkdir(QStringLiteral("doc1"));
        QImage page(400, 560, QImage::Format_RGB32);
        page.fill(QColor(250, 248, 240));
        EXPECT_TRUE(page.save(disk.file(QStringLiteral("doc1/p001.jpg")), "JPG"));
        m.Insert(QStringLiteral("INSERT INTO t01_set (SetName_01) VALUES ('s')"));
        m.Insert(QStringLiteral("INSERT INTO t02_disk (Driver_02, Label_02) VALUES ('Q:', 'SCANS1')"));
        m.Insert(QStringLiteral("INSERT INTO t03_files (Id_01, Id_02, Name_03, Directory_03, RastrType_03, FullName_03) "
                                "VALUES (1, 1, 'Doc', 'Q:\\doc1\\', 'JPG', '%1')")
                     .arg(fileLinks));
        m.Reload();
        new TFormImages(&m.form);
        MainHooks::ShowPages = [](const QString& dir, const QString& type, QWidget* caller) {
            FormImages->ShowPages(dir, type, caller);
        };
    }
    ~PagedDocument() {
        delete FormImages.data();
        PathUnit::removeDrive(u'Q');
    }
    PagedDocument(const PagedDocument&) = delete;
    PagedDocument& operator=(const PagedDocument&) = delete;
    TestDir disk;
};
