#pragma once

#include <QComboBox>

// A combo box that announces a left press before its popup opens, so the owner
// can refresh the items first.
class ClickedComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ClickedComboBox(QWidget *parent = nullptr);

Q_SIGNALS:
    void clicked(bool);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
