/*
 * Emits clicked(true) on a left press, then lets QComboBox handle the press.
 */
#include "clickedcombobox.h"

#include <QMouseEvent>

ClickedComboBox::ClickedComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void ClickedComboBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked(true);
    QComboBox::mousePressEvent(event);
}
