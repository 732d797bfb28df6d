/*
 * The message dialog's two labels, null until setupUi.
 */
#pragma once

class QDialog;
class QLabel;

class MessageBoxDialogForm
{
public:
    QLabel *le_text = nullptr;
    QLabel *le_icon = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};
