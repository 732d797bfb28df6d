#pragma once

#include <QImage>
#include <QLabel>

// A label drawn over the live view. Every new picture under it repaints it,
// many times a second, while its text changes about once a second: it keeps
// its rendered text and lays it out again only when something it shows
// changed. Plain text only.
class OverlayLabel : public QLabel
{
    Q_OBJECT
public:
    explicit OverlayLabel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QImage rendered; // text and frame, on transparent
    QString renderedText;
};
