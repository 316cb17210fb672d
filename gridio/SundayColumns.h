#pragma once

#include <vector>

// Which of the grid's columns 0..count-1 are Sundays of `year`: column g is day g of the
// year (1 = 1 January). Column 0 holds the row labels and columns past the last day of the
// year hold no day, so neither is ever a Sunday. All false for a year outside 1..9999.
std::vector<bool> sundayColumns(int year, int count);
