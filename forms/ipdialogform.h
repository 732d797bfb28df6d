/*
 * Pointers to the address dialog's buttons, caption and read-only field, set by setupUi.
 */
#pragma once

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class IPDialogForm
{
public:
    QPushButton *bn_ok = nullptr;
    QLabel *label = nullptr;
    QLineEdit *le_ip = nullptr;
    QPushButton *bn_copy = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};
