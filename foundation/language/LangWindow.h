// How windows follow the interface language: each window remembers the
// language code its texts are in (409, English, when it is created, since
// windows are designed in English) and puts its texts in the current
// language (LanguageCode) when it is shown or activated after a change.
//
// A window whose activation only re-captions lets LangWindow do it:
//
//     class TFormX : public QDialog {
//     public:
//         explicit TFormX(QWidget* parent = nullptr) : QDialog(parent) {
//             ...build the widgets with their English texts...
//         }
//     private:
//         // Sets every text from the tables, e.g.
//         // BtnOK->setText(LangMessage(21, lfUpperFirst));
//         void Recaption();
//         LangWindow Lang{this, [this] { Recaption(); }};
//     };
//
// Recaption() then runs on the first show or activation after a change of
// language, and once only until the language changes again.
//
// A window whose activation handler does more than re-caption keeps only
// the field and asks it in that handler:
//
//     CaptionLanguage Lang;  // 409
//     void FormActivate() {
//         if (Lang.NeedsRecaption()) {
//             CB_Use->setText(LangMessage(1770, lfUpperFirst));
//             Lang.MarkCaptioned();
//         }
//         ...the rest of the activation...
//     }
//
// A main window that re-captions at once after the language dialog calls
// Lang.Follow() (or tests NeedsRecaption()) right after the dialog.
#pragma once
#include <QObject>
#include <QPointer>
#include <QtGlobal>
#include <functional>

class QWidget;

// The caption language of one window.
class CaptionLanguage {
public:
    // The code the window's texts are in.
    quint16 Code() const { return code_; }
    // True when LanguageCode differs from the code the texts are in.
    bool NeedsRecaption() const;
    // The texts are now in LanguageCode.
    void MarkCaptioned();

private:
    quint16 code_ = 409;
};

// A caption language that re-captions its window by itself: it watches the
// window's show and activation events and runs the window's re-captioning
// before the window handles them. Destroyed with the window (a member).
class LangWindow : public QObject, public CaptionLanguage {
public:
    LangWindow(QWidget* window, std::function<void()> recaption);
    ~LangWindow() override;

    // Re-captions when the language changed since the texts were set;
    // true when it did.
    bool Follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    std::function<void()> recaption_;
};
