/*
 * Runs a chart window over one or more data files: panels of series on a shared time axis, keys,
 * mouse readouts, followed live input and layout files. The constructor builds the first pane from
 * the opened data, lets TViewerPanels split it when more than one panel is laid out, and wires
 * every pane's chart events back to the viewer. FPanes is refreshed from FPanelSet after each add
 * or remove. FShownFiles and FFileColumns are indexed by a file's source number, and a removed
 * file keeps its slot with an empty name. ReadInput grows the time view with Grow before it
 * appends rows, and holds paint for the frame.
 */
#include "app/viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/streams.h"

namespace plotvane {

namespace {

constexpr double kLoneTimeMargin = 1.0 / 24;  // an hour each side of a single time
// A followed view of a single time starts this short: a young log's first rows fill the chart.
constexpr double kFirstFollowedSeconds = 1;
// Keeping every row, the top line says how much memory they take from this on.
constexpr std::size_t kSayMemoryFrom = 1'000'000'000;

}  // namespace

// FPristine captures the chart as it was given, before any change, and is passed to every
// TViewerPanels built later. FOpened comes from LaidOut, which is given FMissing, the list
// ApplyLayout later reports as the layout's columns absent from the data. FSetUp lives only until
// the constructor ends.
TViewer::TViewer(TForm& form, TCustomPlotvane& chart, const TCsvData& data, const std::string& fileName,
                 const TViewerOptions& options)
    : FForm(form),
      FChart(chart),
      FPristine(WriteComponentRes(chart)),
      FOpened(LaidOut(options, data, FMissing)),
      FSetUp(std::in_place, chart),
      FLayout(form, chart),
      FColumns(chart, data, PanelOptions(FOpened, 0)),
      FReadout(chart, FColumns),
      FFiles(form, chart, fileName, [this](const std::string& message) { SetMessage(message); }, options.Figure.Title) {
    form.SetCaption(std::filesystem::path(fileName).filename().string());
    // The first pane always holds the chart passed in, so FChart is pane 0's chart.
    FPanes.push_back({&chart, &FLayout, &FColumns, &FReadout});
    FFiles.SetPanels([this] {
        std::vector<TCustomPlotvane*> charts;
        for (const TViewerPane& p : FPanes) charts.push_back(p.Chart);
        return charts;
    });
    FDataFile = fileName;
    FShownFiles = {fileName};
    FFirstColumns = {0};
    FFileColumns.emplace_back();
    for (const TCsvSeries& s : data.Series) FFileColumns[0].push_back(s.Name);
    // FOptions is the template for panels added later. It is stripped of the opened panels,
    // columns, y labels and right-axis list, so that a new panel starts empty.
    FOptions = PanelOptions(FOpened, 0);
    FOptions.Panels.clear();
    FOptions.Columns.clear();
    FOptions.Figure.HasYLabel = FOptions.Figure.HasYLabel2 = false;
    FOptions.Right.clear();
    // With several panels, TViewerPanels takes over the first pane, and FPanes becomes its list.
    if (FOpened.Panels.size() > 1) {
        FPanelSet = std::make_unique<TViewerPanels>(form, FPanes.front(), FPristine, data, FOpened);
        FPanes = FPanelSet->Panes();
    }
    for (const TViewerPane& p : FPanes)
        for (TSeries* s : p.Columns->Series()) {
            if (options.KeepSeconds > 0) s->SetRetentionSpan(options.KeepSeconds / 86400);  // days on a date axis
            if (options.KeepRows) s->SetRetention(options.KeepRows);
        }
    // FKeepSpan is in time-axis units: days on a date axis, so 3600 seconds become 0.0417. On a
    // number axis the seconds are kept as they are.
    if (options.KeepSeconds > 0) FKeepSpan = FColumns.DateTimes() ? options.KeepSeconds / 86400 : options.KeepSeconds;
    if (options.KeepSeconds > 0) FKeep = "keeping the last " + options.KeepText;
    // With both limits set, the text reads "keeping the last " plus KeepText, then ", at most 5000
    // rows" for a row limit of 5000.
    if (options.KeepRows)
        FKeep += (FKeep.empty() ? "keeping the last " : ", at most ") + std::to_string(options.KeepRows) + " rows";
    FLayout.SetKept(FKeep);
    // SayKept does nothing here when a --keep text was set.
    SayKept();
    FLayout.ShowAxes(FColumns);
    FNotes = FColumns.Notes();
    FNotes.insert(FNotes.begin(), data.Notes.begin(), data.Notes.end());
    // The notes end up as the time note first, then the data's notes, then the columns' notes.
    if (!data.TimeNote.empty()) FNotes.insert(FNotes.begin(), data.TimeNote);
    std::string read = data.TimeNote;
    for (const std::string& note : data.Notes) read += (read.empty() ? "" : "; ") + note;
    FLayout.SetRead(read);
    FReadout.SetNotes(FNotes);

    // Keys reach the chart when it has the focus, the form otherwise.
    auto keys = [this](TObject*, int& key, TShiftState shift) {
        // Zeroing the key stops any further handling once Key has taken it.
        if (Key(key, shift)) key = 0;
    };
    // While the prompt is open, every character goes to it; otherwise "?" opens the help as F1
    // does.
    auto chars = [this](TObject*, char& c) {
        if (FPrompt.Shown()) {
            FPrompt.Type(c);
            FChart.Repaint();
            c = 0;
        } else if (c == '?') {
            Key(VK_F1, {});
            c = 0;
        }
    };
    form.OnKeyDown = keys;
    form.OnKeyPress = chars;
    // The modifier held at the press chooses what the drag does.
    FPlainAction = chart.MouseAction();
    // Wire copies the form's key handlers to each chart, so it must come after they are set above.
    for (const TViewerPane& p : FPanes) Wire(p);
    WireBorders();
    form.SetBorderStyle(bsSizeable);
    form.OnResize = [this](TObject*) { FollowForm(); };
    if (FPanelSet) FPanelSet->Arrange();
    // Fit runs first so that a layout's ranges override the fit and sit above it in the range
    // history.
    Fit();
    if (options.Layout) ApplyLayout(*options.Layout);
    FSetUp.reset();
}

// The layout's panels are matched to panes in order, skipping any panel whose every series is
// missing. Colors are applied by series name, each value axis the pane has gets the saved range,
// and the saved time range is applied to FChart's layers.
void TViewer::ApplyLayout(const TLayoutFile& layout) {
    std::vector<double> shares;
    std::size_t k = 0;
    for (const TLayoutPanel& panel : layout.Panels) {
        // The panels shown are the layout's that kept a column.
        const auto shown = [&](const TLayoutSeries& s) {
            return std::find(FMissing.begin(), FMissing.end(), s.Name) == FMissing.end();
        };
        // Layout panels beyond the panes shown are dropped, and k advances only for panels that
        // are used.
        if (std::none_of(panel.Series.begin(), panel.Series.end(), shown) || k >= FPanes.size()) continue;
        const TViewerPane& p = FPanes[k++];
        shares.push_back(panel.Share);
        for (const TLayoutSeries& s : panel.Series)
            for (TSeries* series : p.Columns->Series())
                if (series->Name() == s.Name && s.Color) series->SetColor(*s.Color);
        TPaintBatch batch(*p.Chart);
        for (const TLayoutAxis& a : panel.Axes) {
            const std::vector<int>& layers = p.Columns->Layers();
            if (std::find(layers.begin(), layers.end(), a.Axis) == layers.end()) continue;
            const TScalePropsHoriz& x = p.Chart->XAxisProps(a.Axis);
            // The x range is kept and only the value range is set from the layout.
            p.Chart->SetLayerRanges(a.Axis, false, x.RangeLow(), a.Low, x.RangeHigh(), a.High, false);
        }
        p.Layout->ShowAxes(*p.Columns);
    }
    if (FPanelSet) FPanelSet->SetShares(shares);
    if (layout.Time)
        for (int L : FColumns.Layers()) {
            const TScalePropsVert& y = FChart.YAxisProps(L);
            // Only the time range changes here; each layer's value range is kept.
            FChart.SetLayerRanges(L, false, layout.Time->first, y.RangeLow(), layout.Time->second, y.RangeHigh(), false);
        }
    FChart.PushRangeHistory();  // Home and Backspace come back to the fit
    for (const TViewerPane& p : FPanes) p.Layout->FitMargins(true);
    if (FPanelSet) FPanelSet->AlignMargins();
    if (!FMissing.empty()) {
        std::string names;
        for (const std::string& n : FMissing) names += (names.empty() ? "" : ", ") + n;
        SetMessage("the layout's columns not in " + std::filesystem::path(FDataFile).filename().string() + ": " + names);
    }
}

std::string TViewer::LaidOutName(const TSeries& series, int source) const {
    const std::size_t k = std::size_t(source);
    // An unknown or removed source gives the name as it is shown.
    if (k >= FShownFiles.size() || FShownFiles[k].empty()) return series.Name();
    // The files the layout names, read together, name a column FILE:COLUMN where another has it too.
    std::size_t uses = 0;
    const std::string prefix = std::filesystem::path(FShownFiles[k]).filename().string() + ":";
    std::string bare = series.Name();
    const std::vector<std::string>& own = FFileColumns[k];
    // The prefix is stripped only when the rest is one of this file's own columns. For example,
    // "a.csv:temp" becomes "temp" when a.csv has "temp".
    if (bare.starts_with(prefix) && std::find(own.begin(), own.end(), bare.substr(prefix.size())) != own.end())
        bare = bare.substr(prefix.size());
    for (std::size_t f = 0; f < FShownFiles.size(); ++f)
        if (!FShownFiles[f].empty()) uses += std::size_t(std::count(FFileColumns[f].begin(), FFileColumns[f].end(), bare));
    // If b.csv also has "temp", the count is 2 and the saved name stays "a.csv:temp". Once b.csv
    // is removed its slot is empty, the count is 1, and "temp" is saved.
    return uses > 1 ? prefix + bare : bare;
}

TLayoutFile TViewer::Layout() const {
    namespace fs = std::filesystem;
    TLayoutFile layout;
    // Named from the layout's folder, that of the first file.
    std::error_code error;
    // Paths are saved relative to the first file's folder, the folder the layout file goes to.
    const fs::path folder = fs::absolute(FDataFile, error).parent_path().lexically_normal();
    for (const std::string& f : FShownFiles) {
        if (f.empty()) continue;  // removed
        std::string name = f == "stdin" ? f : fs::absolute(f, error).lexically_normal().lexically_relative(folder).string();
        // When no relative path can be formed, the result is empty and the absolute path is saved
        // instead.
        if (name.empty()) name = fs::absolute(f, error).lexically_normal().string();
        (layout.File.empty() ? layout.File : layout.MoreFiles.emplace_back()) = name;
    }
    // The time range is read from FChart's layer 1 and saved once for all panels.
    const TScalePropsHoriz& x = FChart.XAxisProps(1);
    layout.Time = std::pair(x.RangeLow(), x.RangeHigh());
    for (std::size_t k = 0; k < FPanes.size(); ++k) {
        const TViewerPane& p = FPanes[k];
        TLayoutPanel panel;
        // With a single pane its share is 1.
        panel.Share = FPanelSet ? FPanelSet->Shares()[k] : 1;
        for (const TSeries* s : p.Columns->Series())
            panel.Series.push_back({LaidOutName(*s, p.Columns->ColumnOf(*s).Source), s->Layer(), s->Color()});
        for (int L : p.Columns->Layers()) {
            const TScalePropsVert& y = p.Chart->YAxisProps(L);
            panel.Axes.push_back({L, y.RangeLow(), y.RangeHigh()});
        }
        layout.Panels.push_back(panel);
    }
    return layout;
}

std::string TViewer::SaveLayout() {
    namespace fs = std::filesystem;
    if (std::all_of(FShownFiles.begin(), FShownFiles.end(), [](const std::string& f) { return f.empty(); }))
        throw Exception("no file left in the window: no layout to save");
    const fs::path data(FDataFile == "stdin" ? "stdin" : FDataFile);
    // For "data/run.csv" the layout is "data/run.layout", written first to "data/run.layout.tmp".
    const fs::path path = data.parent_path() / (data.stem().string() + ".layout");
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << WriteLayout(Layout());
        // Closing before the check catches errors from the final flush as well as from the writes.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw Exception(path.string() + " cannot be written");
        }
    }
    std::error_code error;
    // Renaming the finished temporary over the layout means a failed write leaves any earlier
    // layout whole.
    fs::rename(temporary, path, error);
    if (error) {
        fs::remove(temporary, error);
        throw Exception(path.string() + " cannot be written: " + error.message());
    }
    SetMessage("layout saved to " + path.string());
    return path.string();
}

void TViewer::WireBorders() {
    if (FPanelSet) {
        // The borders between the panels are the form's own rows.
        FForm.OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
            // Only a left press starts dragging a border; the move handler acts only while the
            // left button is held.
            if (b == mbLeft) FPanelSet->FormMouseDown(x, y);
        };
        FForm.OnMouseMove = [this](TObject*, TShiftState shift, int, int y) {
            if (shift.Contains(ssLeft)) FPanelSet->FormMouseMove(y);
        };
        FForm.OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { FPanelSet->FormMouseUp(); };
    }
}

void TViewer::Wire(const TViewerPane& p) {
    TCustomPlotvane& c = *p.Chart;
    c.OnKeyDown = FForm.OnKeyDown;
    c.OnKeyPress = FForm.OnKeyPress;
    // Ctrl held at the press gives the zoom window; otherwise the chart gets back its plain
    // action.
    c.OnMouseDown = [this, &c](TObject*, TMouseButton, TShiftState shift, int, int) {
        c.SetMouseAction(shift.Contains(ssCtrl) ? maZoomWindPos : FPlainAction);
        HideReadouts();
    };
    c.OnMouseMove = [this, &c](TObject*, TShiftState shift, int x, int y) { Hover(c, shift, x, y); };
    c.OnMouseLeave = [this](TObject*) { HideReadouts(); };
    TViewerReadout& readout = *p.Readout;
    // The handlers hold references to the pane's chart and readout; the destructor unhooks them
    // before those go.
    c.OnDataRendered = [this, &readout, &c](TObject*, TCanvas* canvas, int top, int left) {
        readout.Draw(*canvas, top, left);
        // The prompt is painted only on the first pane's chart.
        if (&c == &FChart) FPrompt.Draw(*canvas, int(c.ChartArea().Width()));
    };
    TViewerLayout& layout = *p.Layout;
    c.OnZoomPan = [this, &layout](TObject*) {
        layout.FitMargins(false);
        if (FPanelSet) FPanelSet->AlignMargins();
    };
}

TViewer::~TViewer() {
    // Feeds whose callbacks hold this and their TFollowed go first, so no input arrives while the
    // rest is torn down.
    FFollowed.clear();
    // The form and the charts are references from outside, and their handlers capture this, so
    // each handler is cleared.
    FForm.OnKeyDown = nullptr;
    FForm.OnKeyPress = nullptr;
    FForm.OnResize = nullptr;
    FForm.OnMouseDown = nullptr;
    FForm.OnMouseMove = nullptr;
    FForm.OnMouseUp = nullptr;
    for (const TViewerPane& p : FPanes) {
        TCustomPlotvane& c = *p.Chart;
        c.OnKeyDown = nullptr;
        c.OnKeyPress = nullptr;
        c.OnMouseDown = nullptr;
        c.OnMouseMove = nullptr;
        c.OnMouseLeave = nullptr;
        c.OnDataRendered = nullptr;
        c.OnZoomPan = nullptr;
    }
}

// Each batch ends as the returned vector is destroyed, so paint waits until the caller's scope
// closes.
std::vector<std::unique_ptr<TPaintBatch>> TViewer::BatchAll(TBatchEnd end) const {
    std::vector<std::unique_ptr<TPaintBatch>> batches;
    for (const TViewerPane& p : FPanes) batches.push_back(std::make_unique<TPaintBatch>(*p.Chart, end));
    return batches;
}

void TViewer::FollowForm() {
    if (FPanelSet) FPanelSet->Arrange();
    else FLayout.FollowForm();
}

void TViewer::Hover(TCustomPlotvane& chart, TShiftState shift, int x, int y) {
    const bool inside = chart.InChartArea(x, y);
    FPointerPanel = inside ? &chart : nullptr;
    for (const TViewerPane& p : FPanes) {
        if (p.Chart == &chart) {
            p.Readout->Hover(inside, shift, x, y);
            continue;
        }
        // The same column is the same time: the panels' chart areas share their columns. The box
        // stands at the same height in the other panels, within their chart area.
        const TRect area = p.Chart->ChartArea();
        // The row keeps the pointer's offset from its own chart area's top. For example, 30 px
        // down in its pane gives row 40 in a pane whose area starts at 10, clamped inside that
        // area.
        const int row = std::clamp(y - chart.ChartArea().Top + area.Top, int(area.Top), int(area.LastRow()));
        // Other panes show their box only while the pointer is inside its own pane too.
        p.Readout->Hover(inside && p.Chart->InChartArea(x, row), shift, x, row);
    }
}

void TViewer::HideReadouts() {
    for (const TViewerPane& p : FPanes) p.Readout->Hide();
    FPointerPanel = nullptr;
}

// step 1 moves the series nearest the pointer one pane down, -1 moves it up, and 0 removes it.
bool TViewer::MoveSeries(int step) {
    const auto from = std::find_if(FPanes.begin(), FPanes.end(), [this](const TViewerPane& p) { return p.Chart == FPointerPanel; });
    const TSeries* series = from == FPanes.end() ? nullptr : from->Readout->Nearest();
    if (!series) {
        SetMessage("point at a series first");
        return false;
    }
    const std::size_t k = std::size_t(from - FPanes.begin());
    const std::string name = series->Name();
    if (step < 0 && k == 0) {
        SetMessage(name + ": no panel above");
        return false;
    }
    auto batches = BatchAll(beRepaint);
    HideReadouts();
    // Moving down from the last pane first adds an empty pane with the window's kind of time.
    if (step > 0 && k + 1 == FPanes.size()) {
        if (!FPanelSet) FPanelSet = std::make_unique<TViewerPanels>(FForm, FPanes.front(), FPristine, TCsvData{}, TViewerOptions{});
        TCsvData none;
        none.DateTimes = FColumns.DateTimes();
        const TViewerPane& added = FPanelSet->Add(none, FOptions);
        batches.push_back(std::make_unique<TPaintBatch>(*added.Chart));
        Wire(added);
        WireBorders();
        FPanes = FPanelSet->Panes();
    }
    const TViewerPane source = FPanes[k];
    if (step != 0) {
        const TViewerPane& target = FPanes[step > 0 ? k + 1 : k - 1];
        // The target takes the series before the source removes it; its color is copied so it
        // keeps its look.
        TSeries& taken = target.Columns->Take(source.Columns->ColumnOf(*series), *series);
        taken.SetColor(series->Color());
        target.Layout->ShowAxes(*target.Columns);
        FitValues(target);
    }
    source.Columns->Remove(*series);
    source.Layout->ShowAxes(*source.Columns);
    FitValues(source);
    // Pane 0 is never dropped, even when empty.
    if (source.Columns->Series().empty() && k > 0) {
        // The batches are cleared first, so none ends later by painting a chart that has gone.
        batches.clear();  // its chart goes: nothing may paint it any more
        DropEmptyPanels();
    }
    if (FPanelSet) FPanelSet->Arrange();
    SetMessage(name + (step > 0 ? ": moved to the panel below" : step < 0 ? ": moved to the panel above" : ": removed"));
    return true;
}

void TViewer::DropEmptyPanels() {
    // Counting down to 1 keeps the indices still to check valid after each removal. Pane 0 stays,
    // and with a single pane the loop never runs, so FPanelSet need not exist.
    for (std::size_t k = FPanes.size(); k-- > 1;)
        if (FPanes[k].Columns->Series().empty()) FPanelSet->Remove(k);
    if (FPanelSet) FPanes = FPanelSet->Panes();
}

bool TViewer::AddFile(const std::string& path) {
    TCsvData data;
    try {
        // The file is read with the same CSV options as the opened data.
        data = ReadCsvFile(path, CsvOptions(FOpened));
    } catch (const Exception& e) {
        SetMessage(e.Message());
        return false;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    if (data.DateTimes != FColumns.DateTimes()) {
        SetMessage(name + ": its times are " + (data.DateTimes ? "dates" : "plain numbers") + ", the window's are not");
        return false;
    }
    std::size_t drawn = 0;
    std::vector<std::string> columns;
    // A name is prefixed only when some pane shows a series of that name now. For example, "temp"
    // beside a shown "temp" becomes "b.csv:temp".
    for (TCsvSeries& s : data.Series) {
        columns.push_back(s.Name);
        drawn += !s.Text;
        for (const TViewerPane& p : FPanes)
            for (const TSeries* shown : p.Columns->Series())
                if (shown->Name() == s.Name) s.Name = name + ":" + s.Name;
    }
    if (drawn == 0) {
        SetMessage(name + ": no column of numbers to draw");
        return false;
    }
    auto batches = BatchAll(beRepaint);
    if (!FPanelSet) FPanelSet = std::make_unique<TViewerPanels>(FForm, FPanes.front(), FPristine, TCsvData{}, TViewerOptions{});
    const TViewerPane& added = FPanelSet->Add(data, FOptions);
    batches.push_back(std::make_unique<TPaintBatch>(*added.Chart));
    // The source number is the file's index in FShownFiles; removed files keep their slots, so the
    // numbers stay stable.
    added.Columns->SetSource(int(FShownFiles.size()));
    FShownFiles.push_back(path);
    FFileColumns.push_back(std::move(columns));
    Wire(added);
    WireBorders();
    FPanes = FPanelSet->Panes();
    FitValues(FPanes.back());
    FPanelSet->Arrange();
    SetMessage("added " + name + ": " + std::to_string(drawn) + (drawn == 1 ? " series" : " series") + " below");
    return true;
}

bool TViewer::RemoveFile() {
    const auto at = std::find_if(FPanes.begin(), FPanes.end(), [this](const TViewerPane& p) { return p.Chart == FPointerPanel; });
    const TSeries* series = at == FPanes.end() ? nullptr : at->Readout->Nearest();
    if (!series) {
        SetMessage("point at a series of the file first");
        return false;
    }
    // Every series of the pointed file goes, in every pane, not just the pointed one.
    const int source = at->Columns->ColumnOf(*series).Source;
    // A followed file's rows stop coming with it.
    std::erase_if(FFollowed, [source](const std::unique_ptr<TFollowed>& f) { return f->Source == source; });
    {
        auto batches = BatchAll(beRepaint);
        HideReadouts();
        for (const TViewerPane& p : FPanes) {
            // One at a time: a removal may give the others new series on other axes.
            bool removed = false;
            // The scan starts over after each Remove, since the series list may change under it.
            for (bool again = true; again;) {
                again = false;
                for (const TSeries* s : p.Columns->Series())
                    if (p.Columns->ColumnOf(*s).Source == source) {
                        p.Columns->Remove(*s);
                        removed = again = true;
                        break;
                    }
            }
            if (removed) {
                p.Layout->ShowAxes(*p.Columns);
                FitValues(p);
            }
        }
    }
    DropEmptyPanels();
    if (FPanelSet) FPanelSet->Arrange();
    // The slot is cleared, not erased, so later files keep their source numbers and layouts skip
    // it.
    std::string& removed = FShownFiles[std::size_t(source)];
    SetMessage(std::filesystem::path(removed).filename().string() + " removed");
    removed.clear();
    return true;
}

// A panel's value axes fit its series again, the time kept.
void TViewer::FitValues(const TViewerPane& p) {
    TPaintBatch batch(*p.Chart);
    for (int L : p.Columns->Layers()) {
        double x0, y0, x1, y1;
        // A layer with nothing to fit keeps its ranges.
        if (!p.Chart->FittedRanges(L, x0, y0, x1, y1)) continue;
        const TScalePropsHoriz& x = p.Chart->XAxisProps(L);
        p.Chart->SetLayerRanges(L, false, x.RangeLow(), y0, x.RangeHigh(), y1, false);
    }
    p.Layout->PlaceLegend();
}

void TViewer::SetFiles(const std::vector<std::string>& files, const std::vector<std::size_t>& first) {
    // A copy is needed because assign overwrites the front list. It must hold every column name of
    // the joined data, as the constructor stores them.
    const std::vector<std::string> all = FFileColumns.front();
    FFileColumns.assign(files.size(), {});
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::string prefix = std::filesystem::path(files[k]).filename().string() + ":";
        // With first {0, 3} and five names, file 0 gets names 0 to 2 and file 1 gets names 3 and
        // 4, each stripped of its file's prefix.
        const std::size_t end = k + 1 < first.size() ? first[k + 1] : all.size();
        for (std::size_t c = first[k]; c < std::min(end, all.size()); ++c)
            FFileColumns[k].push_back(all[c].starts_with(prefix) ? all[c].substr(prefix.size()) : all[c]);
    }
    FShownFiles = files;
    FFirstColumns = first;
    for (const TViewerPane& p : FPanes) p.Columns->SetSources(first);
}

void TViewer::Follow(std::unique_ptr<TLiveInput> input) { Follow(std::move(input), 0); }

void TViewer::Follow(std::unique_ptr<TLiveInput> input, std::size_t k) {
    // Rows show at once where the input can wake the loop (a pipe, a file's change notifier),
    // else within a tick of their line's end; a file costs a stat and a read a tick.
    auto followed = std::make_unique<TFollowed>();
    TFollowed& f = *followed;
    f.Source = int(k);
    // The callback holds a reference to f. f stays at its address because FFollowed owns it
    // through a unique_ptr.
    f.Feed = std::make_unique<TLiveFeed>(std::move(input), [this, &f](TLiveInput&) { return InputReady(f); });
    FFollowed.push_back(std::move(followed));
    // A strip chart: new rows scroll the view until the user pans or zooms away, and each
    // vertical axis fits the rows in view until the user moves it; End returns to both.
    for (const TViewerPane& p : FPanes) p.Chart->SetFollowAutoScale(true);
    FChart.SetFollowNewest(true);  // the panels' link follows in all
    // Growth starts from the current view, with no time coming yet.
    Grow(-INFINITY);
}

// The view grows with a young log. While the viewer's fit is followed (the newest row at its right
// edge), its span is kept until the oldest row would leave it, then doubles (with --keep, up to
// the span kept); a single time starts at a second, a lone number at its fit's margin. Called
// before rows are appended, with the newest time coming, so that the append's own scroll and
// vertical fit see the span; the time labels change only when it steps.
void TViewer::Grow(double coming) {
    if (FFollowed.empty()) return;
    if (!FChart.FollowNewest()) FGrowing = false;  // the user took the time axis
    if (!FGrowing) return;
    double oldest = INFINITY, newest = coming;
    for (const TViewerPane& p : FPanes)
        for (int L : p.Columns->Layers()) {
            double x0, y0, x1, y1;
            if (!p.Chart->DataExtent(L, x0, y0, x1, y1)) continue;
            oldest = std::fmin(oldest, x0);
            newest = std::fmax(newest, x1);
        }
    if (!std::isfinite(newest) || FColumns.Layers().empty()) return;
    const double span = std::isfinite(oldest) ? newest - oldest : 0;
    const TScalePropsHoriz& x = FChart.XAxisProps(FColumns.Layers().front());
    // The first time the rows span some time, the current view's width is recorded and nothing
    // changes.
    if (FGrowSpan == 0 && span > 0) {
        FGrowSpan = std::fabs(x.RangeHigh() - x.RangeLow());  // the fit's own view, kept
        return;
    }
    double grown = FGrowSpan;
    if (grown == 0) {
        // Before there is any span, dates start at one second (1/86400 day). Numbers start at a
        // thousandth of the newest, at least 1, so a newest of 5000 gives 5.
        grown = FColumns.DateTimes() ? kFirstFollowedSeconds / 86400 : std::max(1.0, std::fabs(newest) * 1e-3);
    } else if (span > grown) {
        // A 10 s view with rows spanning 12 s grows to 20 s, or to FKeepSpan if that is less, but
        // never below the 12 s span.
        grown = 2 * grown;
        if (FKeepSpan > 0) grown = std::fmin(grown, FKeepSpan);
        grown = std::fmax(grown, span);
    } else {
        return;
    }
    // This skips spans where the subtraction overflows or loses the span to rounding.
    if (!std::isfinite(newest - grown) || !(newest - grown < newest)) return;
    FGrowSpan = grown;
    TPaintBatch batch(FChart, beRestoreOnly);
    for (int L : FColumns.Layers()) {
        const TScalePropsVert& y = FChart.YAxisProps(L);
        FChart.SetLayerRanges(L, false, newest - grown, y.RangeLow(), newest, y.RangeHigh(), false);
    }
}

bool TViewer::InputReady(TFollowed& followed) {
    // With no frame pending, the input is read at once. Otherwise it waits, paused, until
    // ShowFrame reads it with the frame.
    if (!FFrames.Pending()) {
        if (!ReadInput(followed)) return false;
        FFrames.Request();
        return true;
    }
    followed.ReadWithFrame = true;
    followed.Feed->Pause();
    return true;
}

void TViewer::ShowFrame() {
    // Inputs held back while a frame was pending are read now and their feeds resumed.
    for (const auto& f : FFollowed)
        if (f->ReadWithFrame) {
            f->ReadWithFrame = false;
            ReadInput(*f);
            f->Feed->Resume();
        }
    {
        const auto batches = BatchAll(beRestoreOnly);
        for (const TViewerPane& p : FPanes) p.Layout->FitMargins(false);
        if (FPanelSet) FPanelSet->AlignMargins();
    }
    // Now, not at the loop's next turn: PollInput's caller finds the rows painted.
    for (const TViewerPane& p : FPanes) p.Chart->Perform(WM_PAINT, 0, 0);
}

void TViewer::SayKept() {
    if (!FKeep.empty()) return;  // the options say it
    std::size_t bytes = 0;
    for (const TViewerPane& p : FPanes)
        for (const TSeries* s : p.Columns->Series()) bytes += s->MemoryBytes();
    // Below 1e9 bytes nothing is said. 1.5e9 bytes read "rows: 1.5 GB in memory".
    if (bytes < kSayMemoryFrom) {
        FLayout.SetKept("");  // a text read again from its start may have given it back
        return;
    }
    char text[96];
    std::snprintf(text, sizeof text, "rows: %.1f GB in memory (--keep keeps less)", double(bytes) / 1e9);
    FLayout.SetKept(text);
}

bool TViewer::PollInput() {
    bool came = false;
    // ReadInput is called before the ||, so every input is read even after one has brought rows.
    for (const auto& f : FFollowed) came = ReadInput(*f) || came;
    if (came) FFrames.Request();
    return came;
}

bool TViewer::ReadInput(TFollowed& followed) {
    TLiveInput* input = followed.Feed->Input();
    if (!input) return false;
    bool restarted = false;
    TCsvData rows;
    try {
        // A parse error is shown and counted as nothing come.
        rows = input->Poll(restarted);
    } catch (const ECsvError& e) {
        SetMessage(e.what());
        return false;
    }
    const bool came = restarted || !rows.Times.empty();
    if (!came) {
        // Nothing to show: no paint.
        if (input->Problem() != followed.Problem) SetMessage(followed.Problem = input->Problem());
        return false;
    }
    {
        // Rows may come a thousand times a second: the paint of every panel waits for its frame.
        const auto batches = BatchAll(beRestoreOnly);
        if (restarted) {
            // A restarted input clears only its own source's series, in every pane.
            for (const TViewerPane& p : FPanes) p.Columns->Clear(followed.Source);
            SetMessage(input->Name() + " was truncated or replaced: read again from its start");
        }
        double coming = -INFINITY;
        // The coming time is the newest among the shared times and each series' own times.
        if (!rows.Times.empty()) coming = rows.Times.back();
        for (const TCsvSeries& s : rows.Series)
            if (!s.Times.empty()) coming = std::fmax(coming, s.Times.back());
        Grow(coming);
        std::size_t leftOut[2] = {0, 0};
        // This is the index of the source's first column in the joined order; it is 0 when
        // SetFiles gave none.
        const std::size_t first = std::size_t(followed.Source) < FFirstColumns.size() ? FFirstColumns[std::size_t(followed.Source)] : 0;
        for (const TViewerPane& p : FPanes) p.Columns->Append(rows, leftOut, followed.Source, first);
        if (input->Problem() != followed.Problem) SetMessage(followed.Problem = input->Problem());
        SayKept();
    }
    return true;
}

void TViewer::Fit() {
    // Each layer keeps its own fitted value range, while the time range is the union of all
    // layers' data extents.
    struct TFit { TCustomPlotvane* Chart; int Layer; double XLow = 0, YLow = 0, XHigh = 0, YHigh = 0; };
    std::vector<TFit> fits;
    double xLow = INFINITY, xHigh = -INFINITY;
    for (const TViewerPane& p : FPanes)
        for (int L : p.Columns->Layers()) {
            TFit f{p.Chart, L};
            double x0, y0, x1, y1;
            if (!p.Chart->FittedRanges(L, f.XLow, f.YLow, f.XHigh, f.YHigh) || !p.Chart->DataExtent(L, x0, y0, x1, y1))
                continue;
            // The times themselves: a layer's own fit widens its x axis by that axis's rules, and the
            // second layer's is a number axis, which would widen one time by a share of its day number.
            xLow = std::fmin(xLow, x0);
            xHigh = std::fmax(xHigh, x1);
            fits.push_back(f);
        }
    if (fits.empty()) return;
    if (xLow == xHigh) {  // one instant
        // A single date gets an hour on each side. The number 2000 gets 2 on each side, and
        // numbers near zero get 1.
        const double margin = FColumns.DateTimes() ? kLoneTimeMargin : std::max(1.0, std::fabs(xLow) * 1e-3);
        xLow -= margin;
        xHigh += margin;
    }
    // This also catches NaN extents.
    if (!(xLow < xHigh)) return;
    auto batches = BatchAll(beRepaint);
    for (const TFit& f : fits) f.Chart->SetLayerRanges(f.Layer, false, xLow, f.YLow, xHigh, f.YHigh, false);
    if (!FFollowed.empty())  // Home resumes the fit of the axes the user moved
        for (const TViewerPane& p : FPanes) p.Chart->SetFollowAutoScale(true);
    // Growth restarts from the fitted view, so following continues from the fit.
    FGrowing = true;
    FGrowSpan = 0;
    Grow(-INFINITY);
    FChart.PushRangeHistory();  // one entry of every panel
    // On the new ranges; each fits the margins to the place it takes.
    for (const TViewerPane& p : FPanes) p.Layout->PlaceLegend();
    if (FPanelSet) FPanelSet->AlignMargins();
}

bool TViewer::Key(int key, TShiftState shift) {
    if (FPrompt.Shown()) {
        // The prompt takes every key while it is open.
        if (key == VK_ESCAPE) FPrompt.Close();
        else if (key == VK_BACK) FPrompt.Erase();
        else if (key == VK_TAB) FPrompt.Complete();
        else if (key == VK_RETURN) {
            FPrompt.Close();
            // The prompt is closed first; its text remains for AddFile to read.
            AddFile(FPrompt.Text());
        }
        FChart.Repaint();
        return true;
    }
    switch (ViewerKeyAction(key, shift, FReadout.HelpShown())) {
        case TViewerAction::CloseHelp: FReadout.SetHelpShown(false); break;
        case TViewerAction::Back: FChart.HistoryBack(); break;
        case TViewerAction::Forward: FChart.HistoryForward(); break;
        case TViewerAction::Fit: Fit(); break;
        case TViewerAction::FollowNewest:
            // Returning false lets the key go on to other handling.
            if (FFollowed.empty()) return false;  // nothing comes to follow
            FGrowing = false;  // the span in view is kept
            FChart.SetFollowNewest(true);
            break;
        case TViewerAction::Save: FFiles.SaveOrSay(false); break;
        case TViewerAction::Print: FFiles.SaveOrSay(true); break;
        case TViewerAction::Help: FReadout.SetHelpShown(true); break;
        case TViewerAction::SeriesDown: MoveSeries(1); break;
        case TViewerAction::SeriesUp: MoveSeries(-1); break;
        case TViewerAction::SeriesRemove: MoveSeries(0); break;
        case TViewerAction::AddFile:
            FPrompt.Open("add a file: ");
            FChart.Repaint();
            break;
        case TViewerAction::RemoveFile: RemoveFile(); break;
        case TViewerAction::SaveLayout:
            try {
                SaveLayout();
            } catch (const Exception& e) {
                SetMessage(e.Message());
            }
            break;
        case TViewerAction::None: return false;
    }
    return true;
}

}  // namespace plotvane
