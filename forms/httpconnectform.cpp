/*
 * Builds the Wi-Fi connect panel on a given widget at fixed positions within 263 x 89: a caption
 * with a network-name label on top, and an address field beside a connect button below them.
 * setupUi creates the children, then calls retranslateUi to fill their texts, so the pointers must
 * be set before that call. connectSlotsByName then wires slots named after each child's object
 * name and signal, which is why every child is given a name.
 */
#include "httpconnectform.h"
#include "theme.h"
#include "themefont.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void HttpConnectForm::setupUi(QWidget *form)
{
    // Only a nameless form gets the default name. The translation context stays "httpconnect"
    // either way.
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("httpconnect"));
    form->resize(263, 89);

    le_ipInput = new QLineEdit(form);
    le_ipInput->setObjectName(QStringLiteral("le_ipInput"));
    le_ipInput->setGeometry(QRect(10, 50, 151, 31));
    le_ipInput->setFont(Theme::font(Theme::FontLight, 11, QFont::Normal));
    le_ipInput->setStyleSheet(Theme::accentLineEditStyle);
    le_ipInput->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);

    bn_connect = new QPushButton(form);
    bn_connect->setObjectName(QStringLiteral("bn_connect"));
    bn_connect->setGeometry(QRect(160, 50, 91, 31));
    bn_connect->setFont(Theme::font(Theme::FontLight, 10, QFont::Normal));
    bn_connect->setStyleSheet(Theme::accentButtonStyle);

    label = new QLabel(form);
    label->setObjectName(QStringLiteral("label"));
    label->setGeometry(QRect(10, 10, 81, 31));
    label->setFont(Theme::font(Theme::FontLight, 10));
    label->setStyleSheet(QStringLiteral("\n") + Theme::accentLabelStyle + QStringLiteral("\n"));
    label->setAlignment(Qt::AlignCenter);

    le_ssid = new QLabel(form);
    le_ssid->setObjectName(QStringLiteral("le_ssid"));
    le_ssid->setGeometry(QRect(90, 10, 161, 31));
    le_ssid->setFont(Theme::font(Theme::FontLight, 10));
    // This label takes an inline style rather than a Theme constant, so theme changes do not reach
    // it.
    le_ssid->setStyleSheet(QStringLiteral("\tcolor: #00ADB5;\n\tbackground-color:#222831;\n"
                                          "border:1px solid #00ADB5;\n\tpadding: 0px 0px 0px 0px;"));
    le_ssid->setAlignment(Qt::AlignCenter);

    retranslateUi(form);
    QMetaObject::connectSlotsByName(form);
}

void HttpConnectForm::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QCoreApplication::translate("httpconnect", "Form"));
    // The address field starts with a default address. Like every text here, it passes through
    // translation, so a translation file can replace it.
    le_ipInput->setText(QCoreApplication::translate("httpconnect", "192.168.0.202"));
    bn_connect->setText(QCoreApplication::translate("httpconnect", "connect"));
    label->setText(QCoreApplication::translate("httpconnect", "WIFI SSID"));
    le_ssid->setText(QCoreApplication::translate("httpconnect", "CAM"));
}
