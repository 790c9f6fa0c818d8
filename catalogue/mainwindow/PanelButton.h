// A small coloured panel that acts as a button: its bevel sinks while the
// mouse is held on it and it reports a click.
#pragma once
#include <QLabel>

class TPanelButton : public QLabel {
    Q_OBJECT
public:
    explicit TPanelButton(const QString& text, QWidget* parent = nullptr);
    bool Lowered() const { return frameShadow() == QFrame::Sunken; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void BtnDown();
    void BtnUp();
};
