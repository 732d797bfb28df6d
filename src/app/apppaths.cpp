/*
 * Resolves the application directory, preferring an override kept in a function-local static, and
 * the data directory derived from it.
 */
#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {

// A function-local static exists on first use, so calls made during static initialisation still
// see a valid string.
static QString &overrideDir()
{
    static QString dir;
    return dir;
}

QString applicationDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    return QCoreApplication::applicationDirPath();
}

QString dataDir()
{
    const QString appDir = applicationDir();
    // With an override set, the override is used as the data directory even if it cannot be
    // written.
    if (!overrideDir().isEmpty() || QFileInfo(appDir).isWritable())
        return appDir;
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // When there is no per-user location or it cannot be created, the data directory falls back to
    // the application directory.
    if (userDir.isEmpty() || !QDir().mkpath(userDir))
        return appDir;
    return userDir;
}

void setApplicationDirOverride(const QString &dir)
{
    overrideDir() = QDir::fromNativeSeparators(dir);
}

} // namespace AppPaths
