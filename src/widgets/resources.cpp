#include "resources.h"
#include "theme.h"

#include <QtGlobal>

static void registerResourceCollection()
{
    // The collection lives in a static library, so it must be pulled in by hand.
    Q_INIT_RESOURCE(vistrel);
}

namespace Resources {

void init()
{
    static const bool once = (registerResourceCollection(), true);
    Q_UNUSED(once);
}

QString icon(const QString &name)
{
    return QString::fromLatin1(Theme::IconPrefix) + name;
}

} // namespace Resources
