#include "photogallery.h"
#include "picturedecoder.h"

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

QString freePath(const QString &folder, const QDateTime &time, const QString &suffix)
{
    const QString base = baseName(time);
    QString path = folder + QLatin1Char('/') + base + suffix;
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder + QLatin1Char('/') + base + QStringLiteral("_%1").arg(n) + suffix;
    return path;
}

QSize thumbnailSize(const QSize &picture)
{
    if (picture.isEmpty())
        return QSize();
    return picture.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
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
    // An eighth of each side still carries more than an icon shows; the JPEG
    // decoder produces it straight from its DCT data, much faster than a full
    // decode, and only the icon-sized result is kept.
    QImageReader reader(path);
    const QSize full = reader.size();
    QSize reduced = full.isValid() ? QSize((full.width() + 7) / 8, (full.height() + 7) / 8) : QSize();
    if (reduced.isValid() && qMax(reduced.width(), reduced.height()) < kIconSide)
        reduced = QSize(); // small already: an eighth would lose the icon's own detail
    const QImage decoded = PictureDecoder::decodeFile(path, reduced);
    if (decoded.isNull())
        return decoded;
    return decoded.scaled(thumbnailSize(decoded.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace PhotoGallery
