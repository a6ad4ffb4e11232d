#pragma once
// Several data files on one time axis: their columns side by side, each on its own file's times.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "data/csv.h"

namespace plotvane {

// The files read (as ReadCsvFile reads each) into one set of series, each with its own file's
// times; a column whose name another file has too is named FILE:COLUMN (the file's name without
// its folder). One file is read as it is. The files' times must all be dates or all numbers; the
// notes name their file. Raises ECsvError for a file that does not read, naming it.
TCsvData ReadCsvFiles(const std::vector<std::string>& files, const TCsvOptions& options);
// As ReadCsvFiles, of files each read as its `reads` says (the first rows of a followed file, say), each
// on a thread of its own; `files` name them (a path, or "stdin"). The series of file k start at
// (*first)[k] in the result, when `first` is given. Even one file is joined so.
TCsvData JoinCsvFiles(const std::vector<std::string>& files, const std::vector<std::function<TCsvData()>>& reads,
                      std::vector<std::size_t>* first = nullptr);

}  // namespace plotvane
