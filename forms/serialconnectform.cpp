/*
 * Builds the 283×96 serial connection panel: a port combo box, Connect and Burner buttons, an
 * icon-only settings button and an IP button, each at a fixed rectangle. Three fonts are made once
 * from Theme and shared between the widgets. setupUi ends by calling retranslateUi, which writes
 * through every widget pointer, and then connects slots by object name, so those names are part of
 * how signals reach their slots.
 */
#include "serialconnectform.h"
#include "clickedcombobox.h"
#include "theme.h"
#include "themefont.h"

#include <QCoreApplication>
#include <QPushButton>

void SerialConnectForm::setupUi(QWidget *form)
{
    if (form->objectName().isEmpty())
        form->setObjectName(QStringLiteral("SerialConnect"));
    form->resize(283, 96);
    // The form's own style sheet is cleared; each child widget gets its style set individually.
    form->setStyleSheet(QString());

    const QFont family = Theme::font(Theme::FontLight);
    const QFont normal = Theme::font(Theme::FontLight, -1, QFont::Normal);
    const QFont small = Theme::font(Theme::FontLight, 11);

    cb_serial = new ClickedComboBox(form);
    // retranslateUi labels item 0; this empty item makes sure that index exists on a fresh combo
    // box.
    cb_serial->addItem(QString());
    cb_serial->setObjectName(QStringLiteral("cb_serial"));
    cb_serial->setGeometry(QRect(0, 10, 131, 31));
    cb_serial->setFont(family);
    cb_serial->setStyleSheet(Theme::comboBoxStyle);

    bn_connect = new QPushButton(form);
    bn_connect->setObjectName(QStringLiteral("bn_connect"));
    bn_connect->setGeometry(QRect(140, 10, 61, 71));
    bn_connect->setFont(normal);
    bn_connect->setStyleSheet(Theme::accentButtonStyle);

    bn_connect_3 = new QPushButton(form);
    bn_connect_3->setObjectName(QStringLiteral("bn_connect_3"));
    bn_connect_3->setGeometry(QRect(210, 10, 61, 71));
    bn_connect_3->setFont(normal);
    bn_connect_3->setStyleSheet(Theme::accentButtonStyle);

    bn_setting = new QPushButton(form);
    bn_setting->setObjectName(QStringLiteral("bn_setting"));
    bn_setting->setGeometry(QRect(0, 50, 31, 31));
    bn_setting->setFont(family);
    // This button's look, including its icon image, comes entirely from this style sheet, which is
    // why retranslateUi gives it an empty text.
    bn_setting->setStyleSheet(QStringLiteral(
        "QPushButton {\ncolor: #222831;\nbackground-color:#00ADB5;\nborder:transparent;\n"
        "padding: 5px;\n\timage: url(:/icon/icon/setting.png);\n}\n"));

    bn_getIP = new QPushButton(form);
    bn_getIP->setObjectName(QStringLiteral("bn_getIP"));
    bn_getIP->setGeometry(QRect(40, 50, 31, 31));
    bn_getIP->setFont(small);
    bn_getIP->setStyleSheet(Theme::accentButtonStyle);

    retranslateUi(form);
    // Slots named after an object name and a signal are connected here, so renaming an object name
    // silently drops such a connection.
    QMetaObject::connectSlotsByName(form);
}

void SerialConnectForm::retranslateUi(QWidget *form)
{
    form->setWindowTitle(QCoreApplication::translate("SerialConnect", "Form"));
    // COM1 only names the placeholder item 0; it is not a port that was found.
    cb_serial->setItemText(0, QCoreApplication::translate("SerialConnect", "COM1"));
    bn_connect->setText(QCoreApplication::translate("SerialConnect", "Connect"));
    bn_connect_3->setText(QCoreApplication::translate("SerialConnect", "Burner"));
    bn_setting->setText(QString());
    bn_getIP->setText(QCoreApplication::translate("SerialConnect", "IP"));
}
