#include "pictureview.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyle>

PictureView::PictureView(const QColor &background, QWidget *parent)
    : QLabel(parent), background(background)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool PictureView::event(QEvent *event)
{
    const bool handled = QLabel::event(event);
    // A style sheet's polish clears the attribute; without it every picture
    // would have the whole window's background painted under it first.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
}

void PictureView::setPicture(const QImage &picture, bool smooth)
{
    const QRect before = pictureRect();
    shown = picture;
    smoothDraw = smooth;
    const QRect after = pictureRect();
    // Only the picture's area changes, unless its size did. Painted at once:
    // a posted update would cost the event loop another round per picture.
    repaint(before == after ? after : before.united(after));
}

QRect PictureView::pictureRect() const
{
    if (shown.isNull())
        return QRect();
    const QSize fit = shown.size().scaled(contentsRect().size(), Qt::KeepAspectRatio);
    return QStyle::alignedRect(layoutDirection(), alignment(), fit, contentsRect());
}

void PictureView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect target = pictureRect();
    QRegion around = event->region();
    around -= target;
    for (const QRect &r : around)
        painter.fillRect(r, background);
    if (shown.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smoothDraw);
    if (target.size() == shown.size())
        painter.drawImage(target.topLeft(), shown);
    else
        painter.drawImage(target, shown);
}
