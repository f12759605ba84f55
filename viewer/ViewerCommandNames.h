#pragma once

#include <QString>

namespace tovi {

/// The name of a viewer bar or zoom bar command, as its button's tooltip shows it; empty for
/// other numbers.
QString ViewerCommandName(int command);

} // namespace tovi
