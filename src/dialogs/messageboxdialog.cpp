#include "messageboxdialog.h"
#include "messageboxdialogform.h"
#include "resources.h"

#include <QLabel>
#include <QMovie>

namespace {
const QSize kTextArea(181, 81);
const QSize kDialogSize(300, 108);
constexpr int kTextSlack = 8;
} // namespace

MessageBoxDialog::MessageBoxDialog(QWidget *parent)
    : QDialog(parent), ui(new MessageBoxDialogForm)
{
    Resources::init();
    ui->setupUi(this);
}

MessageBoxDialog::~MessageBoxDialog()
{
    delete ui;
}

void MessageBoxDialog::showLoading(const QString &title, const QString &text, bool modal)
{
    setWindowTitle(title);
    setText(text);
    // A fresh movie each time, so the animation always restarts at frame 0.
    QMovie *previous = movie;
    movie = new QMovie(Resources::icon(QStringLiteral("loading (1).gif")), QByteArray(), this);
    ui->le_icon->setMovie(movie);
    movie->start();
    delete previous;
    present(modal);
}

void MessageBoxDialog::showError(const QString &title, const QString &text, bool modal)
{
    setWindowTitle(title);
    setText(text);
    setPicture(QPixmap(Resources::icon(QStringLiteral("error.png"))));
    present(modal);
}

void MessageBoxDialog::showWarning(const QString &title, const QString &text, bool modal)
{
    setWindowTitle(title);
    setText(text);
    setPicture(QPixmap(Resources::icon(QStringLiteral("Warring.png"))));
    present(modal);
}

void MessageBoxDialog::showMessage(const QString &title, const QString &text, const QPixmap &icon,
                                   bool modal)
{
    setWindowTitle(title);
    setWindowFlags(Qt::WindowCloseButtonHint);
    setText(text);
    setPicture(icon);
    present(modal);
}

void MessageBoxDialog::setText(const QString &text)
{
    // Lines break only where the text breaks them; the window grows to hold the
    // longest line (the waiting texts pad theirs with spaces) and every line.
    ui->le_text->setText(text);
    const QSize needed = ui->le_text->fontMetrics()
                             .boundingRect(QRect(), Qt::AlignCenter, text)
                             .size() + QSize(kTextSlack, kTextSlack);
    const QSize label = needed.expandedTo(kTextArea);
    ui->le_text->resize(label);
    resize(kDialogSize + (label - kTextArea));
}

QString MessageBoxDialog::text() const
{
    return ui->le_text->text();
}

const QMovie *MessageBoxDialog::animation() const
{
    return ui->le_icon->movie();
}

QPixmap MessageBoxDialog::iconPixmap() const
{
    return ui->le_icon->pixmap(Qt::ReturnByValue);
}

void MessageBoxDialog::setPicture(const QPixmap &picture)
{
    ui->le_icon->setPixmap(picture); // also drops a running animation
    delete movie;
    movie = nullptr;
}

void MessageBoxDialog::present(bool modal)
{
    // Modality takes effect when a window is shown, so a waiting message that is
    // already up must be hidden before it can come back as a modal one.
    if (modal && isVisible() && !isModal())
        hide();
    setModal(modal);
    if (modal)
        exec();
    else
        show();
}
