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

// Whether every byte stands for the Latin-1 character of the same number, so that the bytes
// are already the text's Latin-1 form (true for ASCII and for most accented letters).
bool cp1252IsLatin1(std::string_view bytes);
// Appends what toCp1252 makes of a Latin-1 text, without building the QString.
void appendCp1252OfLatin1(std::string_view latin1, std::string& out);
