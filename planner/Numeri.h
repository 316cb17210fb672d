#pragma once

#include <cstdint>
#include <string_view>

// "Holds a number": plain decimal digits with an optional leading minus, within 32 bits.
// No blanks, no plus sign, no hexadecimal. Leading zeros are accepted ("007" is 7).
bool ProvaStrToInt(std::string_view testo, int32_t& valore);

// As ProvaStrToInt, but throws EConvertError naming the text when it is not a number.
int32_t StrToInt(std::string_view testo);
