#include "themefont.h"

namespace Theme {

QFont font(const char *family, int pointSize, int weight)
{
    QFont f;
    if (family)
        f.setFamily(QString::fromLatin1(family));
    if (pointSize > 0)
        f.setPointSize(pointSize);
    if (weight >= 0)
        f.setWeight(weight);
    return f;
}

} // namespace Theme
