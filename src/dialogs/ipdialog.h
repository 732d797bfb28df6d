#pragma once

#include <QDialog>

class IPDialogForm;

// Shows the module's address read-only, with COPY to the clipboard and CLOSE.
class IPDialog : public QDialog
{
    Q_OBJECT
public:
    explicit IPDialog(QWidget *parent = nullptr);
    ~IPDialog() override;

    void showAddress(const QString &address);

private Q_SLOTS:
    void on_bn_copy_pressed();
    void on_bn_ok_pressed();

private:
    IPDialogForm *ui;
};
