// An image window with its control panel over a temporary page directory.
#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QDateTime>
#include <QFile>
#include <memory>

#include "FImPanel.h"
#include "FImages.h"
#include "PageFiles.h"
#include "PageWidgets.h"
#include "TestSupport.h"

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<TFormImages>();
        panel = FormImPanel;
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override { window.reset(); }

    // A file of that many bytes, last written at that time.
    void Junk(const QString& name, int size, const QDateTime& time = {}) {
        const QString path = dir.write(name, QByteArray(size, 'x'));
        if (time.isValid()) {
            QFile f(path);
            f.open(QIODevice::ReadWrite);
            f.setFileTime(time, QFileDevice::FileModificationTime);
        }
    }
    // A real JPEG page of four coloured quadrants.
    void Jpeg(const QString& name, int width = 200, int height = 100) {
        PageFiles::WriteJpeg(dir.file(name), PageFiles::Quadrants(width, height));
    }
    void OpenQuiet(const QString& rasterType) { window->ShowPagesQuiet(dir.winPath(), rasterType, nullptr); }

    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < panel->PageList->count(); ++i) items << panel->PageList->itemText(i);
        return items;
    }
    int Index() const { return panel->PageList->currentIndex(); }

    TestDir dir;
    std::unique_ptr<TFormImages> window;
    TFormImPanel* panel = nullptr;
};
