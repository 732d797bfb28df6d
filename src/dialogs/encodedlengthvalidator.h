#pragma once

#include <QValidator>

// Refuses text whose local 8-bit form would not fit a one-byte length field.
class EncodedLengthValidator : public QValidator
{
    Q_OBJECT
public:
    explicit EncodedLengthValidator(QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
};
