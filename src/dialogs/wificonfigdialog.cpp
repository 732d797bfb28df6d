/*
 * Runs a modal prompt for a network name and password, copying each field into a member as it is
 * edited, and returns CredentialsPayload::build of both only when the OK slot set accepted.
 */
#include "wificonfigdialog.h"
#include "credentialspayload.h"
#include "encodedlengthvalidator.h"
#include "wificonfigdialogform.h"

#include <QDebug>
#include <QLineEdit>

wifiConfigDialog::wifiConfigDialog(QWidget *parent)
    : QDialog(parent), ui(new WifiConfigDialogForm)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->le_ssid->setPlaceholderText(QStringLiteral("WiFi SSID"));
    ui->le_pwd->setPlaceholderText(QStringLiteral("Password"));
    ui->le_ssid->setValidator(new EncodedLengthValidator(ui->le_ssid));
    ui->le_pwd->setValidator(new EncodedLengthValidator(ui->le_pwd));
}

wifiConfigDialog::~wifiConfigDialog()
{
    delete ui;
}

QByteArray wifiConfigDialog::getCredentials()
{
    // Fields and their copies are cleared first, so nothing typed for an earlier request is
    // returned by this one.
    ui->le_ssid->clear();
    ui->le_pwd->clear();
    ssid.clear();
    password.clear();
    setWindowTitle(QStringLiteral("Wifi config"));
    exec();
    // exec() returns once close() runs from the OK slot or the window is dismissed; only the OK
    // slot sets accepted.
    if (accepted)
        return CredentialsPayload::build(ssid, password);
    qDebug() << "close";
    return QByteArray();
}

void wifiConfigDialog::on_le_ssid_textChanged(const QString &text)
{
    ssid = text;
}

void wifiConfigDialog::on_le_pwd_textChanged(const QString &text)
{
    password = text;
}

void wifiConfigDialog::on_bn_ok_pressed()
{
    accepted = true;
    close();
}
