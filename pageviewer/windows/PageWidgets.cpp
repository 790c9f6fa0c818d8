// The page viewer's small widgets.
#include "PageWidgets.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

namespace {

// Up to this many pixels the stretched picture is kept ready to draw;
// beyond it only the exposed part is scaled at each paint.
constexpr qint64 CachedPixels = qint64(16) << 20;

}  // namespace

// ---- TMouseWidget

void TMouseWidget::mousePressEvent(QMouseEvent* event) {
    // Reports the button that changed, the held modifiers and the press point in this widget's
    // whole-pixel coordinates.
    const QPoint pos = event->position().toPoint();
    emit MouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TMouseWidget::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    emit MouseUp(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TMouseWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A move reports every button held, not a single one, so a drag can be followed.
    emit MouseMove(event->buttons(), event->modifiers(), pos.x(), pos.y());
}

// ---- TImage

TImage::TImage(QWidget* parent) : TMouseWidget(parent) {
    // paintEvent can return without drawing, so Qt must clear the background first; a null picture
    // then shows the parent's background.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    // Drops the stretched copy so the next paint scales the new picture.
    scaled_ = QImage();
    update();
}

void TImage::ClearPicture() { SetPicture(QImage()); }

void TImage::paintEvent(QPaintEvent* event) {
    // A null picture or zero-sized widget draws nothing.
    if (picture_.isNull() || width() <= 0 || height() <= 0) return;
    QPainter p(this);
    // Same size as the widget: the exposed part is copied directly, without scaling.
    if (picture_.size() == size()) {
        p.drawImage(event->rect(), picture_, event->rect());
        return;
    }
    // 64-bit product, so huge sizes cannot overflow; a 4096 by 4096 widget is exactly CachedPixels
    // (16,777,216) and still caches.
    const qint64 pixels = qint64(width()) * height();
    if (pixels <= CachedPixels) {
        // Scaled once per widget size and reused by later paints until the size or picture
        // changes.
        if (scaled_.size() != size())
            scaled_ = picture_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(event->rect(), scaled_, event->rect());
        return;
    }
    // A large stretched page: scale just the exposed part of the picture.
    const QRect target = event->rect();
    // Widget-to-picture ratios, e.g. an 8000-pixel-wide picture in a 16000-pixel widget gives sx
    // 0.5, so exposed x 100 to 200 reads picture x 50 to 100.
    const double sx = double(picture_.width()) / width(), sy = double(picture_.height()) / height();
    const QRectF source(target.x() * sx, target.y() * sy, target.width() * sx, target.height() * sy);
    // Rounds outward to whole pixels and clips to the picture; empty when the exposed area maps
    // outside it.
    const QRect whole = source.toAlignedRect().intersected(picture_.rect());
    if (whole.isEmpty()) return;
    const QImage part = picture_.copy(whole);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source rectangle is shifted into the copied part's own coordinates, which start at
    // whole's top-left.
    p.drawImage(QRectF(target), part, source.translated(-whole.topLeft()));
}

// ---- TShape

TShape::TShape(QWidget* parent) : TMouseWidget(parent) { setMouseTracking(true); }

void TShape::SetPen(const QColor& colour, int width) {
    penColour_ = colour;
    penWidth_ = width;
    update();
}

void TShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPen pen(penColour_, penWidth_);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The pen lies inside the shape's bounds, so a wide one never spills
    // over what the rectangle marks.
    const int half = penWidth_ / 2;
    // Each side is inset by half the pen width, rounded down, so a 3-pixel pen insets by 1; the
    // extra 1 offsets drawRect outlining one pixel beyond the rectangle's width and height.
    p.drawRect(QRect(0, 0, width(), height()).adjusted(half, half, -half - 1, -half - 1));
}

// ---- TScrollBox

TScrollBox::TScrollBox(QWidget* parent) : QScrollArea(parent), canvas_(new QWidget) {
    canvas_->setObjectName(QStringLiteral("ScrollBox1Canvas"));
    canvas_->setAutoFillBackground(true);
    canvas_->setMouseTracking(true);
    canvas_->installEventFilter(this);
    // Not resizable, so the canvas keeps the size UpdateExtent gives it and the scroll bars follow
    // that.
    setWidget(canvas_);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    viewport()->setMouseTracking(true);
}

QColor TScrollBox::Color() const { return canvas_->palette().color(QPalette::Window); }

void TScrollBox::SetColor(const QColor& colour) {
    // Colouring the viewport too makes the area beside a small canvas match it.
    for (QWidget* w : {static_cast<QWidget*>(canvas_), viewport()}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, colour);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
}

void TScrollBox::UpdateExtent() {
    // Guards against re-entering while the canvas is being resized.
    if (updating_) return;
    updating_ = true;
    // Starts at the viewport's size, so the canvas never shrinks below the visible area; e.g. an
    // 800 by 600 viewport and a child ending at (1199, 300) give 1200 by 600.
    QRect bounds(QPoint(0, 0), viewport()->size());
    for (QObject* o : canvas_->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && !w->isHidden()) bounds |= QRect(QPoint(0, 0), w->geometry().bottomRight());
    }
    canvas_->resize(bounds.size());
    updating_ = false;
}

int TScrollBox::HorzRange() const { return canvas_->width(); }
int TScrollBox::VertRange() const { return canvas_->height(); }
int TScrollBox::HorzPosition() const { return horizontalScrollBar()->value(); }
int TScrollBox::VertPosition() const { return verticalScrollBar()->value(); }
void TScrollBox::SetHorzPosition(int position) { horizontalScrollBar()->setValue(position); }
void TScrollBox::SetVertPosition(int position) { verticalScrollBar()->setValue(position); }

bool TScrollBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_) {
        if (event->type() == QEvent::ChildAdded) {
            // Children added later are watched too, so their moves and resizes update the extent.
            if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) w->installEventFilter(this);
        } else if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint pos = me->position().toPoint();
            emit MouseDown(me->button(), me->modifiers(), pos.x(), pos.y());
            // A press on the bare canvas is reported and consumed.
            return true;
        }
        // The scroll area sets its scroll bars when the canvas changes size.
        return QScrollArea::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // Only the canvas's direct children change the extent; hidden ones are skipped by
        // UpdateExtent.
        if (watched->parent() == canvas_) UpdateExtent();
        break;
    default:
        break;
    }
    return false;
}

void TScrollBox::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    UpdateExtent();
}

// ---- TClickLabel

void TClickLabel::mousePressEvent(QMouseEvent* event) {
    emit MouseDown(event->button());
    QLabel::mousePressEvent(event);
}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Click only fires on a left release inside the label, so dragging off before release cancels
    // it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Click();
    QLabel::mouseReleaseEvent(event);
}

// ---- TRadioButton

void TRadioButton::mouseDoubleClickEvent(QMouseEvent* event) {
    QRadioButton::mouseDoubleClickEvent(event);
    // DblClick follows the button's own double-click handling.
    emit DblClick();
}
