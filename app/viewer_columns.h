#pragma once
// What the viewer shows: the command line's options, the columns shown and the axis of each, and
// the series that show them on the chart's layers (1 on the left, 2 on the right).
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "app/layout_file.h"
#include "chart/plotvane.h"
#include "data/csv.h"

namespace plotvane {

// What a figure shows besides the data: the chart's title and the axes' captions (empty: none,
// the columns' names for the vertical axes), and the series' line width (0: the chart's).
struct TFigureOptions {
    std::string Title, XLabel, YLabel, YLabel2;
    bool HasYLabel = false, HasYLabel2 = false;  // given, even empty: no caption at all
    int LineWidth = 0;
    static constexpr int kMaxLineWidth = 50;
};

// What the command line asks of the viewer besides the file.
struct TViewerOptions {
    std::string Time;                  // the time column's format; empty: detected
    std::vector<std::string> Columns;  // the columns shown, in this order; empty: all
    std::string Right;                 // the column on the right axis; empty: chosen by magnitude
    bool LogLeft = false, LogRight = false;
    bool Follow = false;  // the file is read on as it grows; "-" as the file is standard input, followed
    std::vector<std::size_t> Followed = {};  // the places among the file names where a --follow stood
    std::string TimeColumn{};  // the time column, by name or number; empty: the first that reads as a time
    std::string SeriesFrom{};  // the column whose texts name the series of a long file; empty: detected
    bool Wide = false;       // no long file: each column of numbers a series
    // Only the newest rows are kept: those within KeepSeconds of the newest time (as written in
    // KeepText), at most KeepRows of them; 0: all.
    double KeepSeconds = 0;
    std::string KeepText = "";
    std::size_t KeepRows = 0;
    TFigureOptions Figure = {};
    std::vector<std::vector<std::string>> Panels = {};  // the columns of each panel, top to bottom; empty: one
    std::optional<TLayoutFile> Layout = {};  // --layout: the panels, series and view to show
};

// A command line the viewer cannot take; the message says why.
class EViewerUsage : public Exception { using Exception::Exception; };

// Takes the viewer's options out of args (from the program's first argument on) and returns the
// rest, the file names; raises EViewerUsage for an option it does not know or one without value.
std::vector<std::string> TakeViewerOptions(const std::vector<std::string>& args, TViewerOptions& options);
// How the file is read, as the options say.
TCsvOptions CsvOptions(const TViewerOptions& options);
// The options' part of a usage text.
extern const char* const kViewerOptionsUsage;
// The usage lines of the data file: its shape and the times that are found.
extern const char* const kViewerFileUsage;
// The usage line of --follow, an option of the window alone.
extern const char* const kViewerFollowUsage;

// The side of each shown column: the data columns in the order shown, each with its axis.
struct TViewerColumn {
    std::size_t Column = 0;  // index into TCsvData::Series
    bool Right = false;
    int Axis = 0;  // 0 the left one; from 1 the axes on the right, outwards (Right: not 0)
    int Source = 0;  // the file among the window's, from 0: those opened with it, then those added
    int Layer() const { return Right ? std::max(Axis, 1) + 1 : 1; }
};
// The value axes a panel may have: one per layer of the chart.
inline constexpr int kMaxViewerAxes = kLayers;
// The columns shown and their axes: the chosen ones (or all), and on the right the one asked for,
// else the columns whose magnitude is far from the first's: each on the axis whose first column's
// magnitude is within a factor of ten of its own (the nearest), else on a new axis on the right. Raises EViewerUsage for a name the
// file does not have.
std::vector<TViewerColumn> ChooseColumns(const TCsvData& data, const TViewerOptions& options);

// The shown columns as series of the chart, with the kind of each axis (time or number,
// linear or logarithmic, the right one shown only when a column is on it).
class TShownColumns {
public:
    // Adds a series for each shown column with the data's rows. The chart must outlive it.
    TShownColumns(TCustomPlotvane& chart, const TCsvData& data, const TViewerOptions& options);

    // Appends the rows' columns to the series; counts the values left out of a logarithmic axis,
    // per side (0 left, 1 right).
    void Append(const TCsvData& rows, std::size_t leftOut[2]);
    // The same for the rows of file `source` alone, whose first column is column `first` here.
    void Append(const TCsvData& rows, std::size_t leftOut[2], int source, std::size_t first);
    // Empties every series, for a text that started again; or those of file `source`.
    void Clear();
    void Clear(int source);
    // The series leaves the chart; its column is returned for another panel to take.
    TViewerColumn Remove(const TSeries& series);
    TViewerColumn ColumnOf(const TSeries& series) const;
    // The columns come from file k added in the window: rows that follow are not theirs.
    void SetSource(int k);
    // The columns come from several files, file k's from column first[k] on.
    void SetSources(const std::vector<std::size_t>& first);
    // Shows a column another panel showed, with that series' name and points, on the axis its
    // magnitude asks for among the axes here (a new one when it is far from all).
    TSeries& Take(TViewerColumn column, const TSeries& from);

    const std::vector<TSeries*>& Series() const { return FSeries; }
    // The layers with series: 1, and those of the axes on the right (2, 3, ...).
    const std::vector<int>& Layers() const { return FLayers; }
    int RightLayer() const { return FRightLayer; }  // 0: no right axis
    // The names of the columns on a side (0 left, 1 right), for its axis's caption.
    const std::string& Names(int side) const { return FNames[side]; }
    bool DateTimes() const { return FDateTimes; }
    // Values the first rows left out of a logarithmic axis, said in one line per side.
    const std::vector<std::string>& Notes() const { return FNotes; }

private:
    // The layers, the axes' names and looks of the series as they are now.
    void ShowLayers();
    TCustomPlotvane& FChart;
    std::vector<TSeries*> FSeries;
    std::vector<TViewerColumn> FColumns;  // of each series
    std::vector<int> FLayers;
    std::string FNames[2];
    std::vector<std::string> FNotes;
    int FRightLayer = 0;
    bool FLogLeft = false, FLogRight = false;
    bool FDateTimes = false;
    int FLineWidth = 0;
    std::optional<std::string> FLabels[2];  // the captions given, for the left and right axes
    // The colours of the axes' labels and lines before they took their series'.
    std::array<std::optional<std::pair<TColor, TColor>>, kLayers + 1> FPlainColors{};
};

}  // namespace plotvane
