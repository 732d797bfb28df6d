#pragma once

#include <QColor>
#include <QImage>
#include <QLabel>

// The live view. Its picture changes many times a second, so it keeps the
// decoded picture as it is and scales it while painting (one pass, no scaled
// copy per picture), and paints its whole area itself: the picture, and the
// window's colour around it, instead of having the window's background
// repainted under it each time. The picture is fitted to the view with its
// aspect kept, placed as the label's alignment says.
class PictureView : public QLabel
{
    Q_OBJECT
public:
    explicit PictureView(const QColor &background, QWidget *parent = nullptr);

    // `smooth` for a picture shown once (a still); live pictures are drawn
    // with the fast resample.
    void setPicture(const QImage &picture, bool smooth = false);
    QImage picture() const { return shown; }
    // Where the picture is drawn, in the view's coordinates.
    QRect pictureRect() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor background;
    QImage shown;
    bool smoothDraw = false;
};
