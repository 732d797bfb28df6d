#pragma once

#include <QColor>
#include <QLabel>

// The live view's label. Its picture changes many times a second, so it paints
// its whole area itself (the picture, and the window's colour around it)
// instead of having the window's background repainted under it each time.
class PictureView : public QLabel
{
    Q_OBJECT
public:
    explicit PictureView(const QColor &background, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor background;
};
