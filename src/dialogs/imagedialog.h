#pragma once

#include <QDialog>
#include <QPixmap>
#include <QRect>

class ImageDialogForm;

// Shows one saved photo: at its own size when the screen has room for it,
// otherwise scaled down to fit; the picture follows when the window is resized.
class ImageDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ImageDialog(QWidget *parent = nullptr);
    ~ImageDialog() override;

    void showPixmap(const QPixmap &pixmap);
    QPixmap shownPixmap() const;

    // The window size for a photo on a screen whose free area is `available`.
    static QSize fittedSize(const QSize &photo, const QSize &available);
    // For tests: pretend the screen's free area is this.
    void setAvailableArea(const QRect &area) { availableOverride = area; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect availableArea() const;
    void updateScaledPicture();

    ImageDialogForm *ui;
    QPixmap photo;
    QRect availableOverride;
};
