/*
 * Modal dialog that shows an address in a line edit, copies it to the clipboard on request and
 * closes.
 */
#include "ipdialog.h"
#include "ipdialogform.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

IPDialog::IPDialog(QWidget *parent)
    : QDialog(parent), ui(new IPDialogForm)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Device IP"));
}

IPDialog::~IPDialog()
{
    delete ui;
}

void IPDialog::showAddress(const QString &address)
{
    ui->le_ip->setText(address);
    exec();
}

void IPDialog::on_bn_copy_pressed()
{
    QGuiApplication::clipboard()->setText(ui->le_ip->text(), QClipboard::Clipboard);
}

void IPDialog::on_bn_ok_pressed()
{
    // Closing ends the exec that showAddress started.
    close();
}
