#include "imagedialog.h"
#include "imagedialogform.h"

#include <QDebug>
#include <QLabel>

ImageDialog::ImageDialog(QWidget *parent)
    : QDialog(parent), ui(new ImageDialogForm)
{
    ui->setupUi(this);
}

ImageDialog::~ImageDialog()
{
    delete ui;
}

void ImageDialog::showPixmap(const QPixmap &pixmap)
{
    resize(pixmap.width(), pixmap.height());
    qInfo("%d,%d", pixmap.width(), pixmap.height());
    ui->lab_image->setPixmap(pixmap);
    exec();
}

QPixmap ImageDialog::shownPixmap() const
{
    return ui->lab_image->pixmap(Qt::ReturnByValue);
}
