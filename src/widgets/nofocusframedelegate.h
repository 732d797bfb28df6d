#pragma once

#include <QStyledItemDelegate>

// Draws items like the styled delegate, minus the keyboard focus frame.
class NoFocusFrameDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit NoFocusFrameDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

    // The option actually painted; exposed so the rule can be checked directly.
    static QStyleOptionViewItem withoutFocus(const QStyleOptionViewItem &option);
};
