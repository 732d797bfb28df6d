/*
 * Builds a small 262 x 92 dialog that shows an address in a read-only field, with COPY and CLOSE
 * buttons side by side below it. The dark background is set on the dialog itself, and the children
 * take their look from Theme styles. setupUi creates the children at fixed positions and then
 * calls retranslateUi, which sets the title, the button texts and a default address. Slots are
 * connected last by object name, so each child carries one.
 */
#include "ipdialogform.h"
#include "theme.h"
#include "themefont.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void IPDialogForm::setupUi(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("IPDialog"));
    dialog->resize(262, 92);
    dialog->setStyleSheet(QStringLiteral("background-color: rgb(34, 40, 49);\n"));

    bn_ok = new QPushButton(dialog);
    bn_ok->setObjectName(QStringLiteral("bn_ok"));
    bn_ok->setGeometry(QRect(190, 50, 61, 31));
    bn_ok->setFont(Theme::font(Theme::FontLight, 0, QFont::Normal));
    bn_ok->setStyleSheet(Theme::accentButtonHoverStyle);

    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(10, 10, 71, 31));
    label->setFont(Theme::font(Theme::FontLight, 10, QFont::Normal));
    label->setStyleSheet(Theme::accentLabelStyle);
    label->setAlignment(Qt::AlignCenter);

    le_ip = new QLineEdit(dialog);
    le_ip->setObjectName(QStringLiteral("le_ip"));
    le_ip->setGeometry(QRect(80, 10, 171, 31));
    le_ip->setFont(Theme::font(Theme::FontLight, 11, QFont::Normal));
    le_ip->setStyleSheet(Theme::accentLineEditStyle);
    le_ip->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    // Read-only: the address is shown for copying and cannot be edited here.
    le_ip->setReadOnly(true);

    // Created after the close button but placed left of it, at x 120 against 190.
    bn_copy = new QPushButton(dialog);
    bn_copy->setObjectName(QStringLiteral("bn_copy"));
    bn_copy->setGeometry(QRect(120, 50, 61, 31));
    bn_copy->setFont(Theme::font(Theme::FontLight, 0, QFont::Normal));
    bn_copy->setStyleSheet(Theme::accentButtonHoverStyle);

    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void IPDialogForm::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("IPDialog", "Dialog"));
    bn_ok->setText(QCoreApplication::translate("IPDialog", "CLOSE"));
    label->setText(QCoreApplication::translate("IPDialog", "IP"));
    le_ip->setText(QCoreApplication::translate("IPDialog", "192.168.0.2"));
    bn_copy->setText(QCoreApplication::translate("IPDialog", "COPY"));
}
