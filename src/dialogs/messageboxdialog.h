#pragma once

#include <QDialog>
#include <QPixmap>

class MessageBoxDialogForm;
class QMovie;

// The themed message window: an icon on the left, text on the right,
// no buttons. Modal calls return when the operator closes the window.
class MessageBoxDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MessageBoxDialog(QWidget *parent = nullptr);
    ~MessageBoxDialog() override;

    void showLoading(const QString &title, const QString &text, bool modal);
    void showError(const QString &title, const QString &text, bool modal);
    void showWarning(const QString &title, const QString &text, bool modal);
    void showMessage(const QString &title, const QString &text, const QPixmap &icon, bool modal);

    QString text() const;
    const QMovie *animation() const;
    QPixmap iconPixmap() const;

private:
    void setPicture(const QPixmap &picture);
    void setText(const QString &text);
    void present(bool modal);

    MessageBoxDialogForm *ui;
    QMovie *movie = nullptr;
};
