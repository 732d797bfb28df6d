#include "pictureview.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyle>

PictureView::PictureView(const QColor &background, QWidget *parent)
    : QLabel(parent), background(background)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QPixmap picture = pixmap(Qt::ReturnByValue);
    // Placed exactly where the label would place it.
    const QRect target = picture.isNull() ? QRect()
                                          : style()->itemPixmapRect(contentsRect(), int(alignment()), picture);
    QRegion around = event->region();
    around -= target;
    for (const QRect &r : around)
        painter.fillRect(r, background);
    if (!picture.isNull())
        painter.drawPixmap(target.topLeft(), picture);
}
