#include "overlaylabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

OverlayLabel::OverlayLabel(QWidget *parent)
    : QLabel(parent)
{
}

void OverlayLabel::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (rendered.size() != pixels || renderedText != text()) {
        rendered = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        rendered.setDevicePixelRatio(ratio);
        // Point sizes turn into the same pixels as on the screen.
        rendered.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
        rendered.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
        rendered.fill(Qt::transparent);
        // Drawn as a plain-text label draws itself. The background is not part
        // of it: that is painted under the label each time, as for any styled
        // widget, since it may be translucent.
        QPainter painter(&rendered);
        painter.setFont(font());
        drawFrame(&painter);
        const int m = margin();
        const QRect area = contentsRect().adjusted(m, m, -m, -m);
        style()->drawItemText(&painter, area, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                              isEnabled(), text(), foregroundRole());
        renderedText = text();
    }
    QPainter(this).drawImage(0, 0, rendered);
}

void OverlayLabel::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
        rendered = QImage();
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
