/*
 * Builds the 335×115 Wi-Fi credentials dialog. It has SSID and password line edits, each with a
 * caption label to its left, and a tall OK button on the right, all on a fixed dark background.
 * setupUi creates every widget before calling retranslateUi, which sets the captions, the button
 * text and the window title. retranslateUi never touches the two line edits, so re-translating
 * leaves whatever the operator typed in place.
 */
#include "wificonfigdialogform.h"
#include "theme.h"
#include "themefont.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void WifiConfigDialogForm::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("wifiConfigDialog"));
    dialog->resize(335, 115);
    // The background colour is a literal here rather than a Theme style; changing the theme does
    // not change this dialog's background.
    dialog->setStyleSheet(QStringLiteral("background-color: rgb(34, 40, 49);"));

    le_ssid = new QLineEdit(dialog);
    le_ssid->setObjectName(QStringLiteral("le_ssid"));
    le_ssid->setGeometry(QRect(100, 20, 151, 31));
    le_ssid->setFont(Theme::font(Theme::FontLight, 11, QFont::Normal));
    le_ssid->setStyleSheet(Theme::accentLineEditStyle);
    le_ssid->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    // No clear button is shown in the SSID field.
    le_ssid->setClearButtonEnabled(false);

    le_pwd = new QLineEdit(dialog);
    le_pwd->setObjectName(QStringLiteral("le_pwd"));
    le_pwd->setGeometry(QRect(100, 60, 151, 31));
    le_pwd->setFont(Theme::font(Theme::FontLight, 9, QFont::Normal));
    le_pwd->setStyleSheet(Theme::accentLineEditStyle);
    // The password field masks what is typed; its text can still be read in full through le_pwd.
    le_pwd->setEchoMode(QLineEdit::Password);
    le_pwd->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);

    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(10, 20, 91, 31));
    label->setFont(Theme::font(Theme::FontLight, 10, QFont::Normal));
    label->setStyleSheet(Theme::accentLabelStyle);
    label->setAlignment(Qt::AlignCenter);

    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setGeometry(QRect(10, 60, 91, 31));
    label_2->setFont(Theme::font(Theme::FontLight, 10, QFont::Normal));
    label_2->setStyleSheet(Theme::accentLabelStyle);
    label_2->setAlignment(Qt::AlignCenter);

    bn_ok = new QPushButton(dialog);
    bn_ok->setObjectName(QStringLiteral("bn_ok"));
    bn_ok->setGeometry(QRect(260, 20, 61, 71));
    // The OK button's font differs from the others only in the size value passed to Theme::font.
    bn_ok->setFont(Theme::font(Theme::FontLight, 0, QFont::Normal));
    bn_ok->setStyleSheet(Theme::accentButtonStyle);

    retranslateUi(dialog);
    // A dialog slot named after bn_ok and one of its signals would be connected here by name.
    QMetaObject::connectSlotsByName(dialog);
}

void WifiConfigDialogForm::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("wifiConfigDialog", "Dialog"));
    label->setText(QCoreApplication::translate("wifiConfigDialog", "SSID"));
    label_2->setText(QCoreApplication::translate("wifiConfigDialog", "PWD"));
    bn_ok->setText(QCoreApplication::translate("wifiConfigDialog", "OK"));
}
