/*
 * Remembers the text each widget, action or tab page showed before its first translation, keyed by
 * object and slot so one widget's text and tooltip stay apart. Every setter routes through Pick,
 * which returns the given text only for Czech and the remembered designed text otherwise.
 */
#include "DesignTexts.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include "LangVer.h"

namespace {

enum Slot { TextSlot, TitleSlot, HintSlot, PageSlot };

}  // namespace

QString DesignTexts::Pick(const QObject* item, int slot, const QString& shown, const QString& text) {
    const QPair<const QObject*, int> key(item, slot);
    const auto known = design_.constFind(key);
    // Only the first call for a key stores the shown text. For example, a label designed as
    // "&Open" and first set under 405 keeps "&Open", which every later non-Czech call shows.
    const QString design = known == design_.constEnd() ? *design_.insert(key, shown) : *known;
    // Every code but Czech selects the English tables.
    return LanguageCode == 405 ? text : design;
}

void DesignTexts::Text(QLabel* label, const QString& text) {
    label->setText(Pick(label, TextSlot, label->text(), text));
}

void DesignTexts::Text(QAbstractButton* button, const QString& text) {
    button->setText(Pick(button, TextSlot, button->text(), text));
}

void DesignTexts::Text(QAction* action, const QString& text) {
    action->setText(Pick(action, TextSlot, action->text(), text));
}

void DesignTexts::Title(QGroupBox* box, const QString& text) { box->setTitle(Pick(box, TitleSlot, box->title(), text)); }

void DesignTexts::Hint(QWidget* widget, const QString& text) {
    widget->setToolTip(Pick(widget, HintSlot, widget->toolTip(), text));
}

void DesignTexts::Page(QTabWidget* tabs, QWidget* page, const QString& text) {
    const int i = tabs->indexOf(page);
    // A page that is not in these tabs gets no text and no stored design.
    if (i < 0) return;
    tabs->setTabText(i, Pick(page, PageSlot, tabs->tabText(i), text));
}
