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
// Recordings take the same names with their own suffix.
QString freePath(const QString &folder, const QDateTime &time, const QString &suffix = QStringLiteral(".jpg"));
// The gallery draws icons at kIconSide x kIconSide: an icon keeps only that
// much, aspect ratio kept, so thousands of photos cost little memory.
constexpr int kIconSide = 50;
QSize thumbnailSize(const QSize &picture);
QPixmap thumbnail(const QPixmap &picture);
// The folder's photos in listing order, filtered by suffix and name pattern.
QList<Entry> scan(const QString &folder);
// A file's gallery icon picture, decoded straight at a reduced size, then
// shrunk to the icon's. Null when unreadable or over the picture limits.
QImage loadThumbnail(const QString &path);

} // namespace PhotoGallery
