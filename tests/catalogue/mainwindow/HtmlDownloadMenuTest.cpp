// System, HTML download from the main window: the web download window on
// an empty folder, one window however often it is asked for.
#include <QLineEdit>
#include <QListWidget>

#include "FHTMLdownload.h"
#include "MainWindowFixture.h"

TEST(MainMenus, HtmlDownloadOpensTheWebDownloadWindow) {
    MainCatalogue c;
    c.form.MenuItem(QStringLiteral("I_HTMLdownload"))->trigger();
    ASSERT_FALSE(FormHTMLdownload.isNull());
    QPointer<TFormHTMLdownload> first = FormHTMLdownload;
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("HTMLdownload"));
    first->EditDir->setText(QStringLiteral("C:\\x\\"));
    first->ListHTML->addItem(QStringLiteral("a.zip"));
    c.form.MenuItem(QStringLiteral("I_HTMLdownload"))->trigger();
    EXPECT_EQ(FormHTMLdownload, first);
    EXPECT_TRUE(first->EditDir->text().isEmpty());
    EXPECT_EQ(first->ListHTML->count(), 0);
    delete first.data();
}
