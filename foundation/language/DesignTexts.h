// The English texts a window was designed with. A window that puts its
// texts into the current language through these setters shows its designed
// texts again whenever the language is English, whatever the tables hold
// for the same ids, so that a language round trip leaves the window as the
// first start showed it (the pages with their keys, "&About Lumivardex").
#pragma once
#include <QHash>
#include <QPair>
#include <QString>

class QAbstractButton;
class QAction;
class QGroupBox;
class QLabel;
class QObject;
class QTabWidget;
class QWidget;

class DesignTexts {
public:
    // Each takes the text in the current language, and keeps the text the
    // item shows before it is first set as its English.
    void Text(QLabel* label, const QString& text);
    void Text(QAbstractButton* button, const QString& text);
    void Text(QAction* action, const QString& text);
    void Title(QGroupBox* box, const QString& text);
    void Hint(QWidget* widget, const QString& text);
    void Page(QTabWidget* tabs, QWidget* page, const QString& text);

private:
    // The text to show: the designed one in English.
    QString Pick(const QObject* item, int slot, const QString& shown, const QString& text);
    QHash<QPair<const QObject*, int>, QString> design_;
};
