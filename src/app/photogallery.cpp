#include "photogallery.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegExp>

namespace PhotoGallery {

static QString baseName(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz"));
}

QString fileName(const QDateTime &time)
{
    return baseName(time) + QStringLiteral(".jpg");
}

QString freePath(const QString &folder, const QDateTime &time)
{
    const QString base = baseName(time);
    QString path = folder + QLatin1Char('/') + base + QStringLiteral(".jpg");
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder + QLatin1Char('/') + base + QStringLiteral("_%1.jpg").arg(n);
    return path;
}

QSize thumbnailSize(const QSize &picture)
{
    return QSize(picture.width() / 5, picture.height() / 5);
}

QPixmap thumbnail(const QPixmap &picture)
{
    return picture.scaled(thumbnailSize(picture.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QList<Entry> scan(const QString &folder)
{
    QList<Entry> entries;
    const QDir dir(folder);
    if (!dir.exists())
        return entries;
    const QRegExp pattern(QStringLiteral("(\\d+)_(\\d+)_(\\d+)_(\\d+)_(\\d+)_(\\d+)_(\\d+)"));
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo &info : files) {
        if (info.suffix() != QLatin1String("jpg"))
            continue;
        if (pattern.indexIn(info.fileName()) < 0)
            continue;
        entries.append({info.absoluteFilePath(),
                        pattern.cap(4) + QLatin1Char(':') + pattern.cap(5) + QLatin1Char(':') + pattern.cap(6)});
    }
    return entries;
}

QImage loadThumbnail(const QString &path)
{
    // The gallery draws icons at 50 x 50, so an eighth of each side carries all
    // the detail an icon shows; the JPEG decoder produces that eighth straight
    // from its DCT data, much faster than a full decode and a smooth shrink.
    QImageReader reader(path);
    const QSize full = reader.size();
    if (!full.isValid())
        return reader.read();
    reader.setScaledSize(QSize((full.width() + 7) / 8, (full.height() + 7) / 8));
    return reader.read();
}

} // namespace PhotoGallery
