#include "LangWindow.h"

#include <QEvent>
#include <QWidget>

#include "LangVer.h"

bool CaptionLanguage::NeedsRecaption() const { return code_ != LanguageCode; }

void CaptionLanguage::MarkCaptioned() { code_ = LanguageCode; }

LangWindow::LangWindow(QWidget* window, std::function<void()> recaption)
    : window_(window), recaption_(std::move(recaption)) {
    if (window_) window_->installEventFilter(this);
}

LangWindow::~LangWindow() {
    if (window_) window_->removeEventFilter(this);
}

bool LangWindow::Follow() {
    if (!NeedsRecaption()) return false;
    if (recaption_) recaption_();
    MarkCaptioned();
    return true;
}

bool LangWindow::eventFilter(QObject* watched, QEvent* event) {
    // Show as well as activation: a window shown before it becomes active
    // (or on a platform that never activates it) appears in the right
    // language all the same.
    if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate))
        Follow();
    return false;
}
