#pragma once

#include <vector>

#include <QString>

#include "res/Numbers.h"

namespace tovi {

/// The text of a numbered string; an empty string for a number the table does not hold.
QString StringById(int id);

/// True when the table holds the number (its text may still be empty).
bool HasString(int id);

/// Every number of the table, ascending.
std::vector<int> StringIds();

} // namespace tovi
