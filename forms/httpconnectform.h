/*
 * Pointers to the connect panel's widgets; they stay null until setupUi parents them to the form.
 */
#pragma once

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class HttpConnectForm
{
public:
    QLineEdit *le_ipInput = nullptr;
    QPushButton *bn_connect = nullptr;
    QLabel *label = nullptr;
    QLabel *le_ssid = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
