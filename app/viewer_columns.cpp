/*
 * Parses the viewer's command-line options, chooses which CSV columns are drawn and on which
 * vertical axis, and keeps the chart's series in step with those columns. TakeViewerOptions fills
 * a TViewerOptions and returns the arguments it does not take; CsvOptions passes the reading
 * options on, and ChooseColumns turns the rest into a list of columns, each with an axis chosen by
 * its magnitude. TShownColumns then adds one series per chosen column and appends rows to them.
 * FSeries and FColumns are parallel vectors indexed alike, and each method that adds or removes a
 * series ends with ShowLayers, which rebuilds the layers, axis captions and axis colours from
 * them.
 */
#include "app/viewer_columns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <utility>

namespace plotvane {

namespace {

// A column goes to the other axis when its magnitude is this many decades from the first's.
constexpr double kOtherAxisDecades = 1.0;

// log10 of the largest magnitude of a column's values; NaN when it has none.
double Magnitude(std::span<const double> values) {
    // m starts at 0, so only nonzero finite values count: an empty column, or one of zeros, NaNs
    // or infinities, gives NaN. For example {-250, 3} gives m = 250 and about 2.4.
    double m = 0;
    for (double v : values)
        if (std::isfinite(v)) m = std::max(m, std::fabs(v));
    return m > 0 ? std::log10(m) : std::nan("");
}

// An axis becomes logarithmic only over a positive range: it gets one until the fit.
void SetLogarithmic(TScalePropsVert& axis, bool log) {
    // The range is set before the switch so that the axis is never logarithmic over a range that
    // reaches zero or below.
    if (log) {
        axis.SetRangeLow(1);
        axis.SetRangeHigh(10);
    }
    axis.SetLogarithmic(log);
}

// A duration such as 10s, 5min, 2h or 7d in seconds.
double Duration(const std::string& text) {
    // from_chars reads the leading number and the remainder must equal one unit name exactly.
    // "5min" gives 5 and "min", so 300 seconds; "5m" matches no unit and throws, as do zero,
    // negative values and more than 1e12 seconds.
    static const std::pair<const char*, double> kUnits[] = {{"s", 1}, {"min", 60}, {"h", 3600}, {"d", 86400}};
    double n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    const std::string unit(end, text.data() + text.size());
    for (const auto& [name, seconds] : kUnits)
        if (error == std::errc() && unit == name && n > 0 && n * seconds <= 1e12) return n * seconds;
    throw EViewerUsage("--keep " + text + ": a duration such as 10s, 5min, 2h or 7d");
}

// The whole text must be the number: "10k", "0" and "-1" all throw, because the unsigned parse
// takes no sign.
std::size_t RowCount(const std::string& text) {
    std::size_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n == 0)
        throw EViewerUsage("--keep-rows " + text + ": a number of rows from 1");
    return n;
}

// The axis of a column of magnitude m among the axes whose first columns' magnitudes are `axes`:
// the nearest within a factor of ten (the earlier on a tie), else a new one while there is room.
int AxisFor(double m, std::vector<double>& axes) {
    // A column or first axis without magnitude goes to axis 0. Tracing axes {2.0}: m = 2.8 is 0.8
    // decades off and returns 0; m = 3.5 is 1.5 off, so 3.5 is appended and 1 returned. The strict
    // < keeps the earlier axis on a tie. Once axes holds kMaxViewerAxes entries, the nearest is
    // returned however far it is.
    if (std::isnan(m) || axes.empty() || std::isnan(axes[0])) return 0;
    std::size_t nearest = 0;
    for (std::size_t a = 1; a < axes.size(); ++a)
        if (std::fabs(m - axes[a]) < std::fabs(m - axes[nearest])) nearest = a;
    if (std::fabs(m - axes[nearest]) > kOtherAxisDecades && axes.size() < std::size_t(kMaxViewerAxes)) {
        nearest = axes.size();
        axes.push_back(m);
    }
    return int(nearest);
}

// Empty pieces are kept ("a,,b" gives a, empty, b; "" gives one empty name) so that callers can
// reject them. At the last piece comma is npos and substr takes the rest.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = text.find(',', from);
        out.push_back(text.substr(from, comma - from));
        if (comma == std::string::npos) return out;
        from = comma + 1;
    }
}

// Takes the figure's option at args[i] with its value (i moves to it); false when args[i] is none.
bool TakeFigureOption(const std::vector<std::string>& args, std::size_t& i, TFigureOptions& figure) {
    const std::string& a = args[i];
    // Maps the four text options to their fields; --line-width has no text field, so it alone
    // leaves text null.
    std::string* text = a == "--title" ? &figure.Title : a == "--xlabel" ? &figure.XLabel : a == "--ylabel" ? &figure.YLabel
                                                       : a == "--ylabel2" ? &figure.YLabel2 : nullptr;
    if (!text && a != "--line-width") return false;
    // A text may be empty: no title, no caption.
    if (i + 1 >= args.size()) throw EViewerUsage(a + " needs a value");
    const std::string& v = args[++i];
    if (text) {
        *text = v;
        // The Has flags record that a caption was given, even an empty one, so that it replaces
        // the default list of column names (see FLabels in the constructor).
        figure.HasYLabel |= a == "--ylabel";
        figure.HasYLabel2 |= a == "--ylabel2";
        return true;
    }
    int width = 0;
    // The whole value must parse: "3px" leaves ptr short of the end and throws.
    const auto r = std::from_chars(v.data(), v.data() + v.size(), width);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size() || width < 1 || width > TFigureOptions::kMaxLineWidth)
        throw EViewerUsage("--line-width " + v + ": give a whole number of pixels from 1 to " +
                           std::to_string(TFigureOptions::kMaxLineWidth));
    figure.LineWidth = width;
    return true;
}

}  // namespace

// Indented usage lines, each ending in a newline, for the program to print.
const char* const kViewerFileUsage =
    "       FILE.csv: a time column and columns of numbers, separated by commas, semicolons or tabs,\n"
    "       with an optional header row of names; lines starting with # are comments; columns of\n"
    "       text are not drawn, and one that names the series of a single column of values gives a\n"
    "       series per name. The time column is the first that reads as a time, anywhere in the row:\n"
    "       ISO 8601 (2026-12-12 14:03, 1958-03), 19580301, 1974Q1, 19-Sep-03, Jan-1-1995,\n"
    "       2010/01/31 00:00 (y/m/d), 17/08/93 (d/m/y, or m/d/y where a cell proves the month first),\n"
    "       a date and a time of day in two columns (01/06/93, 0000), a year and a month or quarter in\n"
    "       two columns, or numbers: years, Unix seconds or milliseconds under a name such as year or\n"
    "       time, else plain numbers\n";
const char* const kViewerOptionsUsage =
    "       --time FORMAT   the time column's format: iso, basic, dmy (19-Sep-03), mdy (Jan-1-1995),\n"
    "                       y/m/d, d/m/y, m/d/y, year, quarter, epoch, epoch-ms, days, number,\n"
    "                       year+quarter, year+month, or a pattern such as %d/%m/%Y %H:%M; a format\n"
    "                       of dates then +time (d/m/y+time) reads the next column as their times\n"
    "       --columns A,B   the columns shown, in this order\n"
    "       --panel A,B     a panel of these columns; each --panel another, stacked below, all on\n"
    "                       one time axis\n"
    "       --layout FILE   the panels, series, colours and view saved with Ctrl+L (NAME.layout);\n"
    "                       without a data file, the one it names\n"
    "       --right NAME    the column on the right axis\n"
    "       --log left|right  a logarithmic axis (values <= 0 are left out)\n"
    "       --time-column NAME|NUMBER  the time column (default: the first that reads as a time)\n"
    "       --series-from NAME  one series per text of that column (a long file: time, name, value)\n"
    "       --wide          each column of numbers a series, even where one column of text names them\n"
    "       --keep DURATION only the rows within 10s, 5min, 2h, 7d ... of the newest time\n"
    "       --keep-rows N   only the newest N rows\n"
    "       --title TEXT    the chart's title, in saved and printed figures\n"
    "       --xlabel TEXT   the time axis's caption\n"
    "       --ylabel TEXT   the left axis's caption (default: the names of its columns)\n"
    "       --ylabel2 TEXT  the right axis's caption (default: the names of its columns)\n"
    "       --line-width N  the series' lines N pixels wide (1 to 50)\n";
const char* const kViewerFollowUsage =
    "       --follow        rows added to the file are shown as they come (FILE - : standard input);\n"
    "                       the view grows with a young file's rows and then scrolls with the newest;\n"
    "                       among several files it follows the file after it\n";

// Arguments the viewer does not take stay in rest in their order: file names and any unknown
// option. Errors throw EViewerUsage.
std::vector<std::string> TakeViewerOptions(const std::vector<std::string>& args, TViewerOptions& options) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--follow") {
            options.Follow = true;
            // rest.size() here is the index the next argument will get in rest, so --follow marks
            // the file after it: "a.csv --follow b.csv" records 1, the index of b.csv.
            options.Followed.push_back(rest.size());
            continue;
        }
        // Tried first; when it takes an option it has already moved i past the value.
        if (TakeFigureOption(args, i, options.Figure)) continue;
        if (a == "--wide") {
            options.Wide = true;
            continue;
        }
        if (a == "--keep" || a == "--keep-rows") {
            // Unlike a title, an empty value is refused here.
            if (i + 1 >= args.size() || args[i + 1].empty()) throw EViewerUsage(a + " needs a value");
            const std::string& v = args[++i];
            if (a == "--keep") {
                options.KeepSeconds = Duration(v);
                options.KeepText = v;
            } else {
                options.KeepRows = RowCount(v);
            }
            continue;
        }
        // Anything not listed here is handed back unchanged; only the options below take a value.
        if (a != "--time" && a != "--columns" && a != "--panel" && a != "--layout" && a != "--right" && a != "--log" && a != "--time-column" &&
            a != "--series-from") {
            rest.push_back(a);
            continue;
        }
        // Here a is one of the listed options; after the other cases only --log is left for the
        // final branches.
        if (i + 1 >= args.size() || args[i + 1].empty()) throw EViewerUsage(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--time") {
            options.Time = v;
        } else if (a == "--columns") {
            options.Columns = Split(v);
            for (const std::string& c : options.Columns)
                if (c.empty()) throw EViewerUsage("--columns " + v + ": an empty column name");
        } else if (a == "--layout") {
            try {
                options.Layout = ReadLayoutFile(v);
            } catch (const ELayoutError& e) {
                throw EViewerUsage("--layout " + e.Message());
            }
        } else if (a == "--panel") {
            options.Panels.push_back(Split(v));
            for (const std::string& c : options.Panels.back())
                if (c.empty()) throw EViewerUsage("--panel " + v + ": an empty column name");
        } else if (a == "--right") {
            options.Right = v;
        } else if (a == "--time-column") {
            options.TimeColumn = v;
        } else if (a == "--series-from") {
            options.SeriesFrom = v;
        } else if (v == "left") {
            options.LogLeft = true;
        } else if (v == "right") {
            options.LogRight = true;
        } else {
            throw EViewerUsage("--log " + v + ": the axis is left or right");
        }
    }
    // These checks run after the loop, so the order of the options on the command line does not
    // matter.
    if (!options.Panels.empty() && !options.Columns.empty())
        throw EViewerUsage("--panel and --columns exclude each other: each --panel names its columns");
    if (options.Layout && (!options.Panels.empty() || !options.Columns.empty()))
        throw EViewerUsage("--layout names the panels and their columns: not with --panel or --columns");
    // The layout's data file, unless the command line names one.
    if (options.Layout && std::none_of(rest.begin(), rest.end(), [](const std::string& r) { return !r.starts_with("--"); })) {
        rest.push_back(options.Layout->File);
        rest.insert(rest.end(), options.Layout->MoreFiles.begin(), options.Layout->MoreFiles.end());
    }
    if (!options.SeriesFrom.empty() && options.Wide) throw EViewerUsage("--series-from and --wide exclude each other");
    // A followed text is read as columns: its series are fixed by its first rows.
    if (!options.SeriesFrom.empty() && (options.Follow || std::find(rest.begin(), rest.end(), "-") != rest.end()))
        throw EViewerUsage("--series-from cannot follow a file: its series are fixed by its first rows");
    return rest;
}

// Only the reading options reach the CSV reader; the display options stay with the viewer.
TCsvOptions CsvOptions(const TViewerOptions& options) {
    TCsvOptions csv;
    csv.Time = options.Time;
    csv.TimeColumn = options.TimeColumn;
    csv.SeriesFrom = options.SeriesFrom;
    csv.Wide = options.Wide;
    return csv;
}

std::vector<TViewerColumn> ChooseColumns(const TCsvData& data, const TViewerOptions& options) {
    // Checked before any column, since a span in seconds needs date times.
    if (options.KeepSeconds > 0 && !data.DateTimes)
        throw EViewerUsage("--keep " + options.KeepText + ": the times are plain numbers, not dates; --keep-rows N keeps the newest N rows");
    // Returns the index of the first series with that name. A text column or an absent name
    // throws, the message listing the numeric columns.
    auto find = [&](const std::string& name) {
        for (std::size_t k = 0; k < data.Series.size(); ++k)
            if (data.Series[k].Name == name) {
                if (data.Series[k].Text) throw EViewerUsage("column \"" + name + "\" holds text, not numbers to draw");
                return k;
            }
        std::string names;
        for (const TCsvSeries& s : data.Series)
            if (!s.Text) names += (names.empty() ? "" : ", ") + s.Name;
        throw EViewerUsage("no column \"" + name + "\" in the file; its columns: " + names);
    };
    // Every panel's names, before any window.
    for (const std::vector<std::string>& panel : options.Panels)
        for (const std::string& name : panel) find(name);
    std::vector<TViewerColumn> shown;
    // Without --columns, every numeric column is shown in file order.
    if (options.Columns.empty()) {
        for (std::size_t k = 0; k < data.Series.size(); ++k)
            if (!data.Series[k].Text) shown.push_back({k});
    } else {
        for (const std::string& name : options.Columns) shown.push_back({find(name)});
    }
    // With --right, the named column is put on axis 1 in place, or appended when not listed. The
    // function returns here, so the magnitude rule below does not apply and the other columns keep
    // their defaults.
    if (!options.Right.empty()) {
        const std::size_t right = find(options.Right);
        auto it = std::find_if(shown.begin(), shown.end(), [&](const TViewerColumn& c) { return c.Column == right; });
        if (it == shown.end()) shown.push_back({right, true, 1});
        else *it = {right, true, 1};
        return shown;
    }
    // Columns of magnitudes far apart squash each other on one axis: one far from every axis's
    // first column gets an axis of its own on the right, beyond those there; one within a factor
    // of ten of an axis's shares the nearest such (the earlier on a tie).
    if (shown.size() < 2) return shown;
    // Seeded with the first column's magnitude, so that column goes to axis 0. Tracing magnitudes
    // 2, 2.5, 5, 4.6: 2.5 joins axis 0, 5 opens axis 1, and 4.6 is 0.4 from 5, so it joins axis 1.
    std::vector<double> axes{Magnitude(data.Series[shown[0].Column].Values)};
    for (TViewerColumn& c : shown) {
        c.Axis = AxisFor(Magnitude(data.Series[c.Column].Values), axes);
        c.Right = c.Axis > 0;
    }
    return shown;
}

TShownColumns::TShownColumns(TCustomPlotvane& chart, const TCsvData& data, const TViewerOptions& options)
    : FChart(chart), FDateTimes(data.DateTimes) {
    // The whole set-up, series, points and axes, is one paint.
    TPaintBatch batch(chart);
    FColumns = ChooseColumns(data, options);
    FLogLeft = options.LogLeft;
    FLogRight = options.LogRight;
    FLineWidth = options.Figure.LineWidth;
    if (options.Figure.HasYLabel) FLabels[0] = options.Figure.YLabel;
    if (options.Figure.HasYLabel2) FLabels[1] = options.Figure.YLabel2;
    for (const TViewerColumn& c : FColumns) {
        // Series are added in FColumns order, so FSeries[k] belongs to FColumns[k].
        FSeries.push_back(&chart.AddSeries(c.Layer(), data.Series[c.Column].Name));
        if (FLineWidth) FSeries.back()->SetLineWidth(FLineWidth);
    }
    // Values dropped from logarithmic axes, per side ([0] left, [1] right); they become the notes
    // below.
    std::size_t leftOut[2] = {0, 0};
    Append(data, leftOut);
    // Times that are not dates are numbers on the time axis.
    chart.XAxisProps(1).SetLabelType(FDateTimes ? ftDateTime : ftNum);
    chart.XAxisProps(1).SetCaption(options.Figure.XLabel);
    // Only the left axis is set here; every axis from layer 2 on gets FLogRight in ShowLayers when
    // it first appears.
    SetLogarithmic(chart.YAxisProps(1), options.LogLeft);
    ShowLayers();
    for (int side = 0; side < 2; ++side)
        if (leftOut[side])
            FNotes.push_back(std::to_string(leftOut[side]) + (leftOut[side] == 1 ? " value" : " values") +
                             " <= 0 left out of the logarithmic " + (side ? "right" : "left") + " axis");
}

void TShownColumns::ShowLayers() {
    TPaintBatch batch(FChart);
    // The layers in use before this call, so that only layers new now get their log setting, mouse
    // link and ranges.
    const std::vector<int> before = FLayers;
    // Layer 1 is always listed, even without series, and the list is sorted below. FRightLayer is
    // 2 when any further layer is in use, else 0.
    FLayers = {1};
    // The captions are rebuilt each time as the comma-separated names of each side's series; an
    // explicit --ylabel or --ylabel2 replaces them.
    FNames[0] = FNames[1] = "";
    for (std::size_t k = 0; k < FSeries.size(); ++k) {
        const TViewerColumn& c = FColumns[k];
        if (std::find(FLayers.begin(), FLayers.end(), c.Layer()) == FLayers.end()) FLayers.push_back(c.Layer());
        std::string& names = FNames[c.Right ? 1 : 0];
        names += (names.empty() ? "" : ", ") + FSeries[k]->Name();
    }
    std::sort(FLayers.begin(), FLayers.end());
    FRightLayer = FLayers.size() > 1 ? 2 : 0;
    for (int side = 0; side < 2; ++side)
        if (FLabels[side]) FNames[side] = *FLabels[side];
    TScalePropsVert& right = FChart.YAxisProps(2);
    right.SetVisible(FRightLayer != 0);  // an axis without data would only confuse
    // The chart's AutoAxes puts them on the right, each beyond the one before; they move with
    // the mouse as the first two do.
    for (int L : FLayers)
        if (L > 1 && std::find(before.begin(), before.end(), L) == before.end()) {
            SetLogarithmic(FChart.YAxisProps(L), FLogRight);
            FChart.SetMouseAffectsLayer(L, true);
            // A new axis shows the time in view.
            const TScalePropsHoriz& x = FChart.XAxisProps(1);
            const TScalePropsVert& y = FChart.YAxisProps(L);
            // The new layer takes the time axis's current range and its own vertical range.
            FChart.SetLayerRanges(L, false, x.RangeLow(), y.RangeLow(), x.RangeHigh(), y.RangeHigh(), false);
        }
    // Beyond two axes the labels tell by their colour which series each measures.
    for (int L = 1; L <= kLayers; ++L) {
        TScalePropsVert& axis = FChart.YAxisProps(L);
        auto& plain = FPlainColors[std::size_t(L)];
        const auto first = std::find_if(FSeries.begin(), FSeries.end(), [L](TSeries* s) { return s->Layer() == L; });
        if (FLayers.size() > 2 && first != FSeries.end()) {
            if (!plain) plain = std::pair(axis.Font().Color(), axis.ColorScale());
            axis.Font().SetColor((*first)->Color());
            axis.SetColorScale((*first)->Color());
        } else if (plain) {
            axis.Font().SetColor(plain->first);
            axis.SetColorScale(plain->second);
            plain.reset();
        }
    }
}

TViewerColumn TShownColumns::Remove(const TSeries& series) {
    const auto it = std::find(FSeries.begin(), FSeries.end(), &series);
    // A series not shown here changes nothing and yields a default column.
    if (it == FSeries.end()) return {};
    const std::size_t k = std::size_t(it - FSeries.begin());
    // Read before the erase, since ColumnOf searches FSeries.
    const TViewerColumn column = ColumnOf(series);
    FSeries.erase(it);
    FColumns.erase(FColumns.begin() + std::ptrdiff_t(k));
    FChart.RemoveSeries(series);
    // The left axis left without a series: the rest take their axes again, from the left.
    if (!FSeries.empty() && std::none_of(FSeries.begin(), FSeries.end(), [](TSeries* s) { return s->Layer() == 1; })) {
        std::vector<double> axes{Magnitude(FSeries[0]->YValues())};
        for (std::size_t i = 0; i < FSeries.size(); ++i) {
            TViewerColumn& c = FColumns[i];
            c.Axis = AxisFor(Magnitude(FSeries[i]->YValues()), axes);
            c.Right = c.Axis > 0;
            const TSeries& old = *FSeries[i];
            // A series whose layer changes is re-created on the new layer with its name, colour,
            // width and points, and its pointer is replaced in FSeries. The old one is removed
            // only after its points have been copied.
            if (old.Layer() == c.Layer()) continue;
            TSeries& moved = FChart.AddSeries(c.Layer(), old.Name());
            moved.SetColor(old.Color());
            moved.SetLineWidth(old.LineWidth());
            moved.Append(old.XValues(), old.YValues());
            FChart.RemoveSeries(old);
            FSeries[i] = &moved;
        }
    }
    ShowLayers();
    return column;
}

void TShownColumns::SetSource(int k) {
    // Marks every shown column as coming from file k.
    for (TViewerColumn& c : FColumns) c.Source = k;
}

TViewerColumn TShownColumns::ColumnOf(const TSeries& series) const {
    const auto it = std::find(FSeries.begin(), FSeries.end(), &series);
    // A series not shown here yields a default column.
    return it == FSeries.end() ? TViewerColumn{} : FColumns[std::size_t(it - FSeries.begin())];
}

// The column keeps its Column and Source from the argument; only its axis is chosen here.
TSeries& TShownColumns::Take(TViewerColumn column, const TSeries& from) {
    // Its axis by the rule of the file's columns, among the axes here.
    std::vector<double> axes;
    // Magnitudes of the first series on each listed layer, in layer order; a listed layer without
    // series adds none.
    for (int L : FLayers) {
        const auto first = std::find_if(FSeries.begin(), FSeries.end(), [L](TSeries* s) { return s->Layer() == L; });
        if (first != FSeries.end()) axes.push_back(Magnitude((*first)->YValues()));
    }
    // Into a panel without series the column goes on axis 0.
    column.Axis = FSeries.empty() ? 0 : AxisFor(Magnitude(from.YValues()), axes);
    column.Right = column.Axis > 0;
    // An axis index counts the axes in use: the layer is the one in that place.
    const int layer = column.Axis < int(FLayers.size()) ? FLayers[std::size_t(column.Axis)] : FLayers.back() + 1;
    column.Axis = layer - 1;
    TSeries& s = FChart.AddSeries(layer, from.Name());
    if (FLineWidth) s.SetLineWidth(FLineWidth);
    s.Append(from.XValues(), from.YValues());
    FSeries.push_back(&s);
    FColumns.push_back(column);
    ShowLayers();
    return s;
}

void TShownColumns::SetSources(const std::vector<std::size_t>& first) {
    // first holds each file's first column, ascending; upper_bound minus one is the file whose
    // range holds the column. With {0, 3, 5}, column 4 gives 1 and column 0 gives 0.
    for (TViewerColumn& c : FColumns)
        c.Source = int(std::upper_bound(first.begin(), first.end(), c.Column) - first.begin()) - 1;
}

void TShownColumns::Append(const TCsvData& rows, std::size_t leftOut[2]) { Append(rows, leftOut, 0, 0); }

// rows holds one file's columns, combined column `first` being its column 0. Columns of another
// source, or outside that range, are skipped. With first 3 and two columns in rows, columns 3 and
// 4 are appended and 5 is skipped. Testing c.Column < first first keeps the unsigned subtraction
// from wrapping.
void TShownColumns::Append(const TCsvData& rows, std::size_t leftOut[2], int source, std::size_t first) {
    std::vector<double> values;
    for (std::size_t k = 0; k < FSeries.size(); ++k) {
        const TViewerColumn& c = FColumns[k];
        if (c.Source != source || c.Column < first || c.Column - first >= rows.Series.size()) continue;
        const TCsvSeries& column = rows.Series[c.Column - first];
        // A copy, so the substitution below leaves rows untouched. A NaN in place of each value <=
        // 0 keeps the values aligned with their times.
        values = column.Values;
        if (c.Right ? FLogRight : FLogLeft)
            for (double& v : values)
                if (v <= 0) {
                    v = std::nan("");
                    ++leftOut[c.Right ? 1 : 0];
                }
        // A column's own times are used when it has them, else the times shared by the rows.
        FSeries[k]->Append(column.Times.empty() ? rows.Times : column.Times, values);
    }
}

void TShownColumns::Clear() {
    // Empties the points; the series and their columns stay.
    for (TSeries* s : FSeries) s->Clear();
}

void TShownColumns::Clear(int source) {
    for (std::size_t k = 0; k < FSeries.size(); ++k)
        if (FColumns[k].Source == source) FSeries[k]->Clear();
}

}  // namespace plotvane
