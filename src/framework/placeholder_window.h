#pragma once

#include <QString>

namespace nolu::framework {

/// Shows a plain window with a title and a line of text; the programs use it
/// until their web windows exist.
void show_placeholder_window(const QString& title, const QString& text);

}  // namespace nolu::framework
