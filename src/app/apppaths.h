#pragma once

#include <QString>

// Where the program keeps the files that live "beside the executable".
namespace AppPaths {

// The application directory, with forward slashes.
QString applicationDir();

// Where system.ini and the default photo folder live: the application directory,
// or, when that cannot be written (an installed program), the per-user data
// location, so that settings and photos are never silently lost.
QString dataDir();

// Replaces the application directory (tests, portable runs). Empty restores it.
void setApplicationDirOverride(const QString &dir);

} // namespace AppPaths
