#pragma once

#include <QString>

namespace Resources {
// Registers the embedded pictures; safe to call more than once.
void init();
// Full resource path of an embedded picture, e.g. icon("wifi.png").
QString icon(const QString &name);
}
