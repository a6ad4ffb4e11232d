#pragma once
// Several data files on one time axis: their columns side by side, each on its own file's times.
#include <string>
#include <vector>

#include "data/csv.h"

namespace plotvane {

// The files read (as ReadCsvFile reads each) into one set of series, each with its own file's
// times; a column whose name another file has too is named FILE:COLUMN (the file's name without
// its folder). One file is read as it is. The files' times must all be dates or all numbers; the
// notes name their file. Raises ECsvError for a file that does not read, naming it.
TCsvData ReadCsvFiles(const std::vector<std::string>& files, const TCsvOptions& options);

}  // namespace plotvane
