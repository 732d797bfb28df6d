#pragma once

#include <QDialog>
#include <QPixmap>

class ImageDialogForm;

// Shows one saved photo at its own size.
class ImageDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ImageDialog(QWidget *parent = nullptr);
    ~ImageDialog() override;

    void showPixmap(const QPixmap &pixmap);
    QPixmap shownPixmap() const;

private:
    ImageDialogForm *ui;
};
