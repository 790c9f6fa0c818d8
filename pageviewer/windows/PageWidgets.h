// The small widgets the page viewer's windows are made of: a page image
// that only draws its picture stretched to its own size, the selection
// rectangle, a scroll box whose children sit at fixed places, a label and
// radio button that report the mouse events the windows bind, and the
// hourglass while a page loads.
#pragma once
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QWidget>

// The hourglass for the life of a scope.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A widget that reports the mouse presses, releases and moves on it, in
// its own coordinates.
class TMouseWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// The page bitmap on display. Draws only the part of the picture that is
// exposed, so a large page at a large zoom costs no memory of its own.
class TImage : public TMouseWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);
    void ClearPicture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QImage scaled_;  // the picture stretched to the widget, when small enough
};

// A rectangle outline with a clear inside that still takes the mouse.
class TShape : public TMouseWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent = nullptr);
    void SetPen(const QColor& colour, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor penColour_ = Qt::black;
    int penWidth_ = 1;
};

// A scroll box: its children are placed by coordinates on Canvas(), and the
// scroll range grows to hold them (never below the visible area).
class TScrollBox : public QScrollArea {
    Q_OBJECT
public:
    explicit TScrollBox(QWidget* parent = nullptr);
    QWidget* Canvas() const { return canvas_; }
    QColor Color() const;
    void SetColor(const QColor& colour);
    // Recomputes the range from the children; runs by itself when a child
    // moves, is resized, shown or hidden.
    void UpdateExtent();
    int HorzRange() const;  // width of the scrolled area
    int VertRange() const;
    int HorzPosition() const;
    int VertPosition() const;
    void SetHorzPosition(int position);
    void SetVertPosition(int position);

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* canvas_;
    bool updating_ = false;
};

// A label that reports clicks and presses.
class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void Click();
    void MouseDown(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A radio button that also reports double clicks.
class TRadioButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

signals:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
