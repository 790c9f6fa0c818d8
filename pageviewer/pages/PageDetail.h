// A detail of a page: a rectangle on the page with a "Detail" button that
// shows another page. Made from its definition "page,left,top,width,height"
// (page pixels as loaded, before rotation and zoom) and placed on the image
// window's scroll box in display coordinates.
#pragma once
#include <QPointer>
#include <QString>

class QPushButton;
class TFormImPanel;
class TShape;

class TDetail {
public:
    TDetail(TFormImPanel* panel, const QString& Definition);  // TDetail.Create
    ~TDetail();                                               // frees button and frame
    TDetail(const TDetail&) = delete;
    TDetail& operator=(const TDetail&) = delete;

    void SetShown(bool Shown);

    QPointer<QPushButton> Button;
    QPointer<TShape> Frame;  // none when the rectangle has no width or height
    QString Definition;      // written back into the script unchanged
    QString PagePath;        // the detail page
    int Left = 0, Top = 0, Width = 0, Height = 0;  // on the scroll box
    bool Shown = false;
};
