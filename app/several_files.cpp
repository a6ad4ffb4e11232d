/*
 * Reads several data files and joins them into one set of series for a single time axis.
 * ReadCsvFiles wraps each file's ReadCsvFile in a function and hands them all to JoinCsvFiles,
 * except that a single file is read directly. JoinCsvFiles runs every read on its own thread and
 * waits for each in the given order. It then counts column names across the files and copies each
 * file's series into the result, prefixing the file's name to shared names and to its notes.
 */
#include "app/several_files.h"

#include <filesystem>
#include <future>
#include <map>

namespace plotvane {

TCsvData ReadCsvFiles(const std::vector<std::string>& files, const TCsvOptions& options) {
    if (files.size() == 1) return ReadCsvFile(files[0], options);
    std::vector<std::function<TCsvData()>> reads;
    // The lambdas hold f and options by reference. This holds only because JoinCsvFiles waits for
    // every read before it returns.
    for (const std::string& f : files) reads.push_back([&f, &options] { return ReadCsvFile(f, options); });
    return JoinCsvFiles(files, reads);
}

TCsvData JoinCsvFiles(const std::vector<std::string>& files, const std::vector<std::function<TCsvData()>>& reads,
                      std::vector<std::size_t>* first) {
    // Each file on a thread of its own: reading is most of the time a window takes to open.
    std::vector<std::future<TCsvData>> pending;
    // std::launch::async starts a new thread for each read rather than deferring it.
    for (const auto& r : reads) pending.push_back(std::async(std::launch::async, r));
    std::vector<TCsvData> read;
    // get rethrows a read's exception, so the earliest failing file in order is the one reported.
    // The remaining futures wait for their threads as they are destroyed.
    for (auto& r : pending) read.push_back(r.get());  // the first failure, in the order given
    // If a.csv and b.csv both have "temp", its count is 2 and it becomes "a.csv:temp" and
    // "b.csv:temp"; a column only one file has keeps its name.
    std::map<std::string, int> uses;
    for (const TCsvData& d : read)
        for (const TCsvSeries& s : d.Series) ++uses[s.Name];
    TCsvData all;
    // The first file decides whether the times are dates or numbers; any later file that differs
    // throws.
    all.DateTimes = read[0].DateTimes;
    if (first) first->clear();
    for (std::size_t k = 0; k < read.size(); ++k) {
        TCsvData& d = read[k];
        const std::string name = std::filesystem::path(files[k]).filename().string();
        if (d.DateTimes != all.DateTimes)
            throw ECsvError(name + ": its times are " + (d.DateTimes ? "dates" : "plain numbers") + ", those of " +
                            std::filesystem::path(files[0]).filename().string() + " " +
                            (all.DateTimes ? "dates" : "plain numbers") + ": they cannot share a time axis");
        if (!d.TimeNote.empty()) all.TimeNote += (all.TimeNote.empty() ? "" : "; ") + name + ": " + d.TimeNote;
        for (const std::string& note : d.Notes) all.Notes.push_back(name + ": " + note);
        // Taken before this file's series are appended, the size is the index of its first series.
        if (first) first->push_back(all.Series.size());
        for (TCsvSeries& s : d.Series) {
            if (uses[s.Name] > 1) s.Name = name + ":" + s.Name;
            // A series without times of its own takes its file's shared times; text columns are
            // left without.
            if (s.Times.empty() && !s.Text) s.Times = d.Times;
            all.Series.push_back(std::move(s));
        }
    }
    return all;
}

}  // namespace plotvane
