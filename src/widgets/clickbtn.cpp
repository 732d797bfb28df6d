/*
 * Animates an on/off switch: a click flips switchOn, aimSlide records where knob and overlay alpha
 * start and must end, and startSlide runs tick every 9 ms for 10 steps, after which snapToRest
 * places both exactly at rest. Rest positions follow the height and are recomputed on every resize
 * and paint. setSwitchState runs the same animation without emitting anything.
 */
#include "clickbtn.h"
#include "theme.h"

#include <QPainter>
#include <QResizeEvent>

namespace {
constexpr int kSlideSteps = 10;
constexpr int kTickMs = 9;
const QColor kTrack(173, 173, 173);
const QColor kOverlay(0, 173, 184);
const QColor kKnob(240, 240, 240);
} // namespace

clickBtn::clickBtn(QWidget *parent)
    : QPushButton(parent)
{
    // The rest centres are still default points here; resizeEvent and paintEvent set them from the
    // height.
    knobCentre = offCentre;
    // The cast selects the inherited clicked signal, which the class's own clicked(bool) hides.
    connect(static_cast<QAbstractButton *>(this), &QAbstractButton::clicked, this, &clickBtn::toggle);
    connect(&animationTimer, &QTimer::timeout, this, &clickBtn::tick);
}

QSize clickBtn::sizeHint() const
{
    const int h = QPushButton::sizeHint().height();
    return QSize(5 * h, h);
}

void clickBtn::setSwitchState(bool on)
{
    switchOn = on;
    aimSlide();
    startSlide();
}

void clickBtn::toggle()
{
    switchOn = !switchOn;
    aimSlide();
    Q_EMIT clicked(switchOn);
    Q_EMIT clickedCmd(commandCode, switchOn);
    startSlide();
}

void clickBtn::aimSlide()
{
    // A new slide starts from wherever the knob is, also in the middle of one.
    slideTo = switchOn ? onCentre : offCentre;
    fadeTo = switchOn ? 255 : 0;
    slideFrom = knobCentre;
    fadeFrom = fadeAlpha;
}

void clickBtn::startSlide()
{
    animationTimer.start(kTickMs);
    stepCount = 0;
}

void clickBtn::tick()
{
    // Integer steps: a full fade moves 255/10 = 25 per tick, 250 after ten, and snapToRest
    // supplies the last 5.
    fadeAlpha += (fadeTo - fadeFrom) / kSlideSteps;
    knobCentre.setX(knobCentre.x() + (slideTo.x() - slideFrom.x()) / kSlideSteps);
    // The knob slides horizontally only.
    knobCentre.setY(offCentre.y());
    if (++stepCount == kSlideSteps) {
        stepCount = 0;
        animationTimer.stop();
        snapToRest();
    }
    repaint();
}

void clickBtn::updateRestCentres()
{
    const int h = height();
    // For h = 20 the centres are off (10, 10) and on (21, 10); h/2 is integer division, so h = 21
    // gives y = 10.
    offCentre = QPointF(0.5 * h, h / 2);
    onCentre = QPointF(1.05 * h, h / 2);
}

void clickBtn::snapToRest()
{
    knobCentre = switchOn ? onCentre : offCentre;
    fadeAlpha = switchOn ? 255 : 0;
}

void clickBtn::resizeEvent(QResizeEvent *event)
{
    const int h = event->size().height();
    // Width is kept at five times the height; the resize causes another resizeEvent, which then
    // passes this check.
    if (event->size().width() != 5 * h)
        resize(5 * h, h);
    updateRestCentres();
    snapToRest();
    repaint();
}

void clickBtn::paintEvent(QPaintEvent *)
{
    updateRestCentres();
    const qreal h = height();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF track(0.05 * h, 0.05 * h, 1.45 * h, 0.9 * h);
    const qreal radius = 0.45 * h;
    auto fill = [&p](const QColor &c) {
        p.setPen(QPen(c, 0));
        p.setBrush(c);
    };
    fill(kTrack);
    p.drawRoundedRect(track, radius, radius, Qt::AbsoluteSize);
    QColor overlay = kOverlay;
    overlay.setAlpha(fadeAlpha);
    fill(overlay);
    p.drawRoundedRect(track, radius, radius, Qt::AbsoluteSize);
    fill(kKnob);
    p.drawEllipse(knobCentre, 0.375 * h, 0.375 * h);

    QFont captionFont = font();
    captionFont.setFamily(Theme::FontLight);
    // qMax keeps the pixel size at least 1, since very small heights would round to 0.
    captionFont.setPixelSize(qMax(1, int(0.7 * h)));
    p.setFont(captionFont);
    const QRectF caption(1.6 * h, 0, 1.6 * h, h);
    // ON and OFF share one rectangle with complementary alpha, so the caption cross-fades along
    // with the overlay.
    p.setPen(QColor(255, 255, 255, fadeAlpha));
    p.drawText(caption, Qt::AlignCenter, QStringLiteral("ON"));
    p.setPen(QColor(255, 255, 255, 255 - fadeAlpha));
    p.drawText(caption, Qt::AlignCenter, QStringLiteral("OFF"));
}
