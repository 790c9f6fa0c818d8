// The raster-type dialog through the prompt service.
#include <gtest/gtest.h>

#include <QRadioButton>

#include "QtPrinters.h"
#include "FRastrType.h"
#include "ScriptedPrompts.h"

TEST(RastrType, EachChoiceClosesWithItsType) {
    const std::pair<const char*, const char*> cases[] = {
        {"RB_BMP", "BMP"}, {"RB_JPG", "JPG"}, {"RB_TIF", "TIF"}, {"RB_GIF", "GIF"}, {"RB_null", ""},
    };
    for (const auto& [button, type] : cases) {
        SCOPED_TRACE(button);
        ScriptedPrompts sp;
        sp.ModalClick(QLatin1String(button));
        EXPECT_EQ(SelectRasterType(false), QLatin1String(type));
        ASSERT_EQ(sp.Records().size(), 1);
        EXPECT_EQ(sp.Records()[0].caption, QStringLiteral("Rastr type"));
    }
    EXPECT_EQ(FormRastrType, nullptr);
}

// Only the four types when the undefined choice is hidden; closing without
// a choice gives the empty string, and a new call starts without a choice.
TEST(RastrType, HiddenUndefinedAndNoChoice) {
    ScriptedPrompts sp;
    sp.ModalClick(QStringLiteral("RB_JPG"));
    EXPECT_EQ(SelectRasterType(true), QStringLiteral("JPG"));
    sp.Modal([](QDialog* d) {
        EXPECT_TRUE(d->findChild<QRadioButton*>(QStringLiteral("RB_null"))->isHidden());
        EXPECT_FALSE(d->findChild<QRadioButton*>(QStringLiteral("RB_GIF"))->isHidden());
        for (auto* rb : d->findChildren<QRadioButton*>()) EXPECT_FALSE(rb->isChecked());
        EXPECT_EQ(d->findChild<QRadioButton*>(QStringLiteral("RB_null"))->text(), QStringLiteral("undefined"));
        d->reject();
        return 0;
    });
    EXPECT_EQ(SelectRasterType(true), QString());
}
