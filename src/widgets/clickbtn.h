#pragma once

#include <QPointF>
#include <QPushButton>
#include <QTimer>

// A push button painted as an animated on/off switch. Each switch carries the
// camera command code it controls and reports user toggles with it.
class clickBtn : public QPushButton
{
    Q_OBJECT
public:
    explicit clickBtn(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // Changes the state with the slide animation but reports nothing.
    void setSwitchState(bool on);
    bool switchState() const { return switchOn; }
    QPointF knobPosition() const { return knobCentre; }
    int overlayAlpha() const { return fadeAlpha; }
    bool isSliding() const { return animationTimer.isActive(); }

    uchar commandCode = 0;

Q_SIGNALS:
    void clicked(bool on);
    void clickedCmd(uchar cmd, bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void toggle();
    void aimSlide();
    void startSlide();
    void tick();
    void updateRestCentres();
    void snapToRest();

    bool switchOn = false;
    QTimer animationTimer;
    QPointF knobCentre;
    QPointF slideFrom;
    QPointF slideTo;
    QPointF offCentre;
    QPointF onCentre;
    int fadeAlpha = 0;
    int fadeFrom = 0;
    int fadeTo = 0;
    int stepCount = 0;
};
