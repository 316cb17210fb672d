#pragma once

#include <QString>
#include <string>
#include <string_view>

// The one crossing between the window's Unicode text and the single-byte text of the
// planner cells and grid files: Windows-1252, the code page of the desktops older grid
// files come from. Characters with no place in it become "?". The five bytes the code page
// leaves undefined map to the control characters of the same number, so any byte string
// survives a trip through QString.
std::string toCp1252(const QString& text);
QString fromCp1252(std::string_view bytes);
// The same into `out`, reusing its memory: converting cell after cell allocates once.
void fromCp1252(std::string_view bytes, QString& out);
