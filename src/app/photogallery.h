#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

// Photo naming, thumbnails and the rules for which files the gallery lists.
namespace PhotoGallery {

struct Entry
{
    QString path; // absolute path
    QString text; // "hh:mm:ss" as it stands in the file name
};

QString fileName(const QDateTime &time);
// A path in folder that no file holds yet: the time's name, or the same name
// with "_1", "_2", ... before ".jpg" when photos share a millisecond.
QString freePath(const QString &folder, const QDateTime &time);
// One fifth of each side, aspect ratio ignored, smooth.
QSize thumbnailSize(const QSize &picture);
QPixmap thumbnail(const QPixmap &picture);
// The folder's photos in listing order, filtered by suffix and name pattern.
QList<Entry> scan(const QString &folder);
// A file's gallery icon picture: an eighth of each side, decoded straight at
// that size. Null when unreadable.
QImage loadThumbnail(const QString &path);

} // namespace PhotoGallery
