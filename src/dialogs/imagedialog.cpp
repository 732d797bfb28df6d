/*
 * Shows a photo in a dialog whose size comes from fittedSize and the screen's free area, centred
 * in that area. showPixmap keeps the full photo and runs the dialog modally. updateScaledPicture
 * rescales the photo to the label each time the window changes size, so the label follows the
 * window and never holds it at the photo's size.
 */
#include "imagedialog.h"
#include "imagedialogform.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {
// Room left on the screen for the window manager's title bar and borders.
constexpr int kFrameAllowance = 40;
} // namespace

ImageDialog::ImageDialog(QWidget *parent)
    : QDialog(parent), ui(new ImageDialogForm)
{
    ui->setupUi(this);
    // The label must not hold the window at the photo's size.
    ui->lab_image->setMinimumSize(1, 1);
    // Ignored lets the layout shrink the label below its pixmap, so the window can be made smaller
    // than the photo.
    ui->lab_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ui->lab_image->setAlignment(Qt::AlignCenter);
}

ImageDialog::~ImageDialog()
{
    delete ui;
}

QSize ImageDialog::fittedSize(const QSize &photo, const QSize &available)
{
    if (photo.isEmpty() || available.isEmpty())
        return photo;
    if (photo.width() <= available.width() && photo.height() <= available.height())
        return photo;
    // Example: a 1600x1200 photo with 1280x984 of room becomes 1280x960.
    return photo.scaled(available, Qt::KeepAspectRatio);
}

QRect ImageDialog::availableArea() const
{
    if (availableOverride.isValid())
        return availableOverride;
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Without a screen the area is invalid, and showPixmap then leaves the window where it is.
    return screen ? screen->availableGeometry() : QRect();
}

void ImageDialog::showPixmap(const QPixmap &pixmap)
{
    photo = pixmap;
    const QRect area = availableArea();
    // kFrameAllowance is taken off the height to leave room for the title bar and borders.
    const QSize room(area.width(), area.height() - kFrameAllowance);
    // At least 1x1, so an empty photo or screen still gives a usable window size.
    resize(fittedSize(pixmap.size(), room).expandedTo(QSize(1, 1)));
    if (area.isValid())
        move(area.center() - rect().center());
    qInfo("%d,%d", pixmap.width(), pixmap.height());
    updateScaledPicture();
    exec();
}

QPixmap ImageDialog::shownPixmap() const
{
    return photo;
}

void ImageDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    updateScaledPicture();
}

void ImageDialog::updateScaledPicture()
{
    if (photo.isNull()) {
        ui->lab_image->setPixmap(photo);
        return;
    }
    const QSize target = ui->lab_image->size();
    // At the same size the photo is shown as it is, which saves a smooth rescale.
    if (target == photo.size())
        ui->lab_image->setPixmap(photo);
    else
        ui->lab_image->setPixmap(photo.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
