#pragma once

#include <QFont>

namespace Theme {

// A font of the named family, as the forms ask for it: a point size of 0 or
// less keeps the application's size, a negative weight the family's default.
QFont font(const char *family, int pointSize = -1, int weight = -1);

} // namespace Theme
