#pragma once

#include <QByteArray>
#include <QDialog>

class WifiConfigDialogForm;

// Asks for the wireless network name and password and turns them into the
// credentials command payload. One object serves one request.
class wifiConfigDialog : public QDialog
{
    Q_OBJECT
public:
    explicit wifiConfigDialog(QWidget *parent = nullptr);
    ~wifiConfigDialog() override;

    // Runs modally; empty when the operator closed the dialog without OK.
    QByteArray getCredentials();

private Q_SLOTS:
    void on_le_ssid_textChanged(const QString &text);
    void on_le_pwd_textChanged(const QString &text);
    void on_bn_ok_pressed();

private:
    QString ssid;
    QString password;
    WifiConfigDialogForm *ui;
    bool accepted = false;
};
