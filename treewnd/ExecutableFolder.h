#pragma once

#include <QString>

namespace tovi {

/// The folder of the running executable with a trailing "/", where the program keeps its files.
QString ExecutableFolder();

} // namespace tovi
