/*
 * The serial panel's combo box and four buttons, all null until setupUi builds them.
 */
#pragma once

class ClickedComboBox;
class QPushButton;
class QWidget;

class SerialConnectForm
{
public:
    ClickedComboBox *cb_serial = nullptr;
    QPushButton *bn_connect = nullptr;
    QPushButton *bn_connect_3 = nullptr;
    QPushButton *bn_setting = nullptr;
    QPushButton *bn_getIP = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};
