// The slide show: the image window without its frame, the panel hidden, and
// Timer1 stepping through the page list until a key or a movement of the
// mouse stops it. The window keeps its size and place through both changes
// of its frame.
#include <QCursor>
#include <QTimer>
#include <climits>

#include "FImPanel.h"
#include "LangVer.h"
#include "Prompt.h"

std::function<QPoint()> TFormImPanel::SlidePointer = [] { return QCursor::pos(); };

namespace {

// Changing the frame hides a window and lets the desktop place it anew;
// its place is put back, and it shows again.
void setFrame(QWidget* window, bool framed, const QRect& place) {
    const bool shown = window->isVisible();
    window->setWindowFlag(Qt::FramelessWindowHint, !framed);
    if (place.isValid()) window->setGeometry(place);
    if (shown) window->show();
}

}  // namespace

void TFormImPanel::Animate1Click() {
    const QString text = Prompt::InputBox(LangMessage(100, lfUpperFirst), LangMessage(1570, lfUpperFirst), QStringLiteral("5"));
    bool ok = false;
    const qint64 period = text.trimmed().toLongLong(&ok);
    // A period whose milliseconds the timer cannot hold is no period either.
    if (!ok || period > INT_MAX / 1000 || period < -(INT_MAX / 1000)) {
        Prompt::MessageBox(QStringLiteral("'%1' is not a valid integer value").arg(text), Prompt::DlgType::Error);
        return;
    }
    SlidePeriod = period == 0 ? 2 : int(period);
    if (ImageWindow) {
        slideWindowPlace_ = ImageWindow->geometry();
        setFrame(ImageWindow, false, slideWindowPlace_);
    }
    hide();
    SlideMousePoint = SlidePointer();
    Timer1->start(std::abs(SlidePeriod) * 1000);
}

void TFormImPanel::Timer1Timer() {
    if (SlidePeriod >= 0) BtnNextClick(nullptr);
    else BtnPriorClick(nullptr);
    if (ImageWindow) ImageWindow->update();
}

void TFormImPanel::StopSlideShow() {
    Timer1->stop();
    if (ImageWindow && ImageWindow->windowFlags().testFlag(Qt::FramelessWindowHint))
        setFrame(ImageWindow, true, slideWindowPlace_);
}

void TFormImPanel::SlideMouseCheck() {
    const QPoint now = SlidePointer();
    if (std::abs(now.x() - SlideMousePoint.x()) + std::abs(now.y() - SlideMousePoint.y()) > 20) StopSlideShow();
}
