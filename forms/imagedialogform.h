/*
 * Pointers to the image dialog's layout and label, set by setupUi.
 */
#pragma once

class QDialog;
class QLabel;
class QVBoxLayout;

class ImageDialogForm
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *lab_image = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};
