/*
 * Accepts text only while its local 8-bit form fits a credentials length field.
 */
#include "encodedlengthvalidator.h"
#include "credentialspayload.h"

EncodedLengthValidator::EncodedLengthValidator(QObject *parent)
    : QValidator(parent)
{
}

QValidator::State EncodedLengthValidator::validate(QString &input, int &) const
{
    return CredentialsPayload::fits(input) ? Acceptable : Invalid;
}
