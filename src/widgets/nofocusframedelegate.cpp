/*
 * Paints each item through QStyledItemDelegate using a copy of the option with the focus state
 * cleared.
 */
#include "nofocusframedelegate.h"

NoFocusFrameDelegate::NoFocusFrameDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QStyleOptionViewItem NoFocusFrameDelegate::withoutFocus(const QStyleOptionViewItem &option)
{
    QStyleOptionViewItem copy(option);
    // Only the focus bit is cleared; selection and hover states stay.
    copy.state &= ~QStyle::State_HasFocus;
    return copy;
}

void NoFocusFrameDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, withoutFocus(option), index);
}
