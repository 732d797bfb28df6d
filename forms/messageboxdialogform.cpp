/*
 * Builds a 300×108 message dialog with two labels. An icon label filled with a warning pixmap sits
 * on the left, and a centred text label sits beside it. setupUi creates both labels before calling
 * retranslateUi, because retranslateUi writes to both through their pointers. Only then are slots
 * connected by object name.
 */
#include "messageboxdialogform.h"
#include "resources.h"
#include "theme.h"
#include "themefont.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>

void MessageBoxDialogForm::setupUi(QDialog *dialog)
{
    // A name the caller has already given the dialog is kept; the default is used only when the
    // name is empty.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("MessageBoxDialog"));
    dialog->resize(300, 108);
    dialog->setStyleSheet(Theme::windowBackgroundStyle);

    const QFont font = Theme::font(Theme::FontLight, 15);

    le_text = new QLabel(dialog);
    le_text->setObjectName(QStringLiteral("le_text"));
    le_text->setGeometry(QRect(110, 10, 181, 81));
    le_text->setFont(font);
    le_text->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);"));
    // The text keeps its natural size and does not wrap, so long text is clipped inside the 181×81
    // box.
    le_text->setScaledContents(false);
    le_text->setAlignment(Qt::AlignCenter);
    le_text->setWordWrap(false);

    le_icon = new QLabel(dialog);
    le_icon->setObjectName(QStringLiteral("le_icon"));
    le_icon->setGeometry(QRect(10, 10, 81, 81));
    le_icon->setFont(font);
    le_icon->setStyleSheet(QStringLiteral("padding:5px"));
    le_icon->setPixmap(QPixmap(Resources::icon(QStringLiteral("Warring.png"))));
    // Unlike the text label, the icon stretches its pixmap to the 81×81 label, inside the 5px
    // padding.
    le_icon->setScaledContents(true);
    le_icon->setAlignment(Qt::AlignCenter);
    le_icon->setWordWrap(true);

    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void MessageBoxDialogForm::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("MessageBoxDialog", "Dialog"));
    le_text->setText(QCoreApplication::translate("MessageBoxDialog",
                                                 "<html><head/><body><p>Error</p></body></html>"));
    // Clearing the text leaves the pixmap as the label's only content.
    le_icon->setText(QString());
}
