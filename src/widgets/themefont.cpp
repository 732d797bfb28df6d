#include "themefont.h"
#include "theme.h"

#include <QFontDatabase>
#include <QStringList>

namespace Theme {

namespace {

// The forms were drawn for semi-condensed DIN-like faces. Where those are not
// installed, fontconfig's default sans is far wider and cuts every caption, so
// the named families map to narrow faces instead, with a CJK face last for
// texts such as the folder button's.
const QStringList &narrowSubstitutes()
{
    static const QStringList families = {
        QStringLiteral("Roboto Condensed"),
        QStringLiteral("Liberation Sans Narrow"),
        QStringLiteral("DejaVu Sans Condensed"),
        QStringLiteral("WenQuanYi Micro Hei"),
    };
    return families;
}

void installSubstitutesOnce()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const QStringList available = QFontDatabase().families();
    for (const char *named : {FontLight, FontTitle, FontTabs}) {
        const QString family = QString::fromLatin1(named);
        if (!available.contains(family, Qt::CaseInsensitive))
            QFont::insertSubstitutions(family, narrowSubstitutes());
    }
}

} // namespace

QFont font(const char *family, int pointSize, int weight)
{
    installSubstitutesOnce();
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
