/*
 * Lays out a dialog as one label filling it edge to edge through a zero-margin vertical layout.
 * setupUi builds the layout and label, then calls retranslateUi, which sets the title and clears
 * the label's text.
 */
#include "imagedialogform.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

void ImageDialogForm::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ImageDialog"));
    dialog->resize(812, 529);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    lab_image = new QLabel(dialog);
    lab_image->setObjectName(QStringLiteral("lab_image"));
    verticalLayout->addWidget(lab_image);
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void ImageDialogForm::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("ImageDialog", "Dialog"));
    lab_image->setText(QString());
}
