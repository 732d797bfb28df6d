/*
 * The Wi-Fi dialog's two edits, captions and OK button, null until setupUi.
 */
#pragma once

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

class WifiConfigDialogForm
{
public:
    QLineEdit *le_ssid = nullptr;
    QLineEdit *le_pwd = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QPushButton *bn_ok = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};
