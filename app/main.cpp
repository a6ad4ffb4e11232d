// timediagram: the main window with its time diagram, in a real window; with a CSV file, its
// time series in the diagram.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/form1.h"
#include "app/several_files.h"
#include "app/viewer.h"
#ifdef PLOTVANE_HAVE_CLICKHOUSE
#include "app/viewer_source.h"
#endif
#include "platform/window_system.h"
#include "platform/x11/x11_window_system.h"

using namespace plotvane;

namespace {

// The viewer for the data, if there is a file; its notes on standard error.
std::unique_ptr<TViewer> ShowData(TForm1& form, const std::optional<TCsvData>& data, const std::string& file,
                                  const TViewerOptions& options) {
    if (!data) return nullptr;
    auto viewer = std::make_unique<TViewer>(form, *form.Plotvane1, *data, file, options);
    for (const std::string& note : viewer->Notes()) std::cerr << "timediagram: " << note << "\n";
    return viewer;
}

// Standard input before its first rows: the window is open and says so; the viewer comes with them
// and takes the input over.
class TAwaitFirstRows {
public:
    TAwaitFirstRows(TForm1& form, std::unique_ptr<TLiveInput> input, std::string file, TViewerOptions options,
                    std::unique_ptr<TViewer>& viewer)
        : FForm(form), FFile(std::move(file)), FOptions(std::move(options)), FViewer(viewer),
          FFeed(std::move(input), [this](TLiveInput& in) { return Poll(in); }) {
        form.Plotvane1->SetCaption("waiting for rows on " + FFeed.Input()->Name());
    }

private:
    bool Poll(TLiveInput& input) {
        try {
            bool restarted = false;
            TCsvData rows = input.Poll(restarted);
            if (input.Started()) {
                FViewer = ShowData(FForm, rows, FFile, FOptions);
                FViewer->Follow(FFeed.Release());
                return true;
            }
            if (input.Ended()) throw ECsvError(input.Name() + ": no data rows");
        } catch (const Exception& e) {
            FForm.Plotvane1->SetCaption(e.Message());
            std::cerr << "timediagram: " << e.Message() << "\n";
            FFeed.Release();
        }
        return false;
    }

    TForm1& FForm;
    std::string FFile;
    TViewerOptions FOptions;
    std::unique_ptr<TViewer>& FViewer;
    TLiveFeed FFeed;
};

// Without a display the main window is painted off screen and written to a file.
int RenderWithoutDisplay(const std::optional<TCsvData>& data, const std::string& file, const TViewerOptions& options) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) {
        std::cerr << "timediagram: no X display to show the window on, and the current folder for its picture cannot be found ("
                  << error.message() << ")\n";
        return 1;
    }
    const std::string out = (folder / "timediagram.png").string();
    Screen().SetPixelsPerInch(120);
    auto form = std::make_unique<TForm1>(nullptr);
    form->InitForm();
    auto viewer = ShowData(*form, data, file, options);
    form->Show();
    WindowSystem().ProcessMessages();
    TBitmap picture;
    ComposeWindowPicture(*form, picture);
    viewer.reset();
    form.reset();
    picture.SavePngFile(out);
    std::cout << "timediagram: no X display to show the window on; wrote its picture to " << out << "\n";
    return 0;
}

int Usage(std::ostream& out, int status) {
    out << "usage: timediagram [OPTIONS] [FILE.csv ... | - | 'clickhouse://[user@]host[:port]/db.table?time=T&values=A,B[&where=...]']\n"
        << "       a table's password comes from CLICKHOUSE_PASSWORD or the file named by CLICKHOUSE_PASSWORD_FILE\n"
        << "       timediagram --prepare 'clickhouse://...': writes the table's summary for zoomed-out views\n"
        << kViewerFileUsage << "       options:\n"
        << kViewerOptionsUsage << kViewerFollowUsage;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    TViewerOptions options;
    std::vector<std::string> files;
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        for (const std::string& a : args)
            if (a == "--help" || a == "-h") return Usage(std::cout, 0);
#ifdef PLOTVANE_HAVE_CLICKHOUSE
        // The summary of a table, for views of its many rows at a time; then the program ends.
        if (!args.empty() && args[0] == "--prepare") {
            if (args.size() != 2 || !IsClickHouseUrl(args[1])) return Usage(std::cerr, 2);
            try {
                TClickHouseUrl url = ParseClickHouseUrl(args[1]);
                url.Server.Password = ClickHousePasswordFromEnvironment();
                TClickHouseSource(url, 3600).Prepare();
                std::cout << "timediagram: summary of " << DisplayName(url) << " written to its tables " << url.Table
                          << "_pv_summary and " << url.Table << "_pv_rows, kept by materialized views\n";
                return 0;
            } catch (const Exception& e) {
                std::cerr << "timediagram: " << e.Message() << "\n";
                return 1;
            }
        }
#endif
        files = TakeViewerOptions(args, options);
    } catch (const EViewerUsage& e) {
        std::cerr << "timediagram: " << e.Message() << "\n";
        return Usage(std::cerr, 2);
    }
    for (const std::string& f : files)
        if (f.starts_with("--")) return Usage(std::cerr, 2);
    // Among several files, --follow follows the file after it, and standard input is read once.
    std::vector<bool> followed(files.size());
    if (files.size() > 1) {
        for (std::size_t at : options.Followed) {
            if (at >= files.size()) {
                std::cerr << "timediagram: --follow stands before the file it follows\n";
                return Usage(std::cerr, 2);
            }
            followed[at] = true;
        }
        for (std::size_t k = 0; k < files.size(); ++k) followed[k] = followed[k] || files[k] == "-";
        if (std::count(files.begin(), files.end(), "-") > 1) {
            std::cerr << "timediagram: standard input (-) can be read once\n";
            return Usage(std::cerr, 2);
        }
    }
#ifdef PLOTVANE_HAVE_CLICKHOUSE
    if (files.size() > 1 && std::any_of(files.begin(), files.end(), [](const std::string& f) { return IsClickHouseUrl(f); })) {
        std::cerr << "timediagram: a database table opens on its own, not beside files\n";
        return Usage(std::cerr, 2);
    }
#endif
    const bool withFile = !files.empty();
    if (withFile) file = files[0];
    const char* doing = "starting";
    try {
        // A bad file is reported before any window opens.
        std::optional<TCsvData> data;
        std::unique_ptr<TLiveInput> live;
        std::vector<std::unique_ptr<TLiveInput>> inputs(files.size());  // of several files, those followed
        std::vector<std::string> names;
        std::vector<std::size_t> firstColumns;
#ifdef PLOTVANE_HAVE_CLICKHOUSE
        // A table in a database opens like a file; its views come from the database as they are shown.
        std::optional<TOpenedSource> table;
        if (withFile && IsClickHouseUrl(file)) {
            doing = "reading the table";
            if (options.Follow) throw EViewerUsage("--follow reads a file or standard input, not a table");
            table = OpenClickHouse(file);
            data = table->Data;
            file = table->Name;
            ChooseColumns(*data, options);
        } else
#endif
        if (withFile) {
            doing = "reading the data file";
            const TCsvOptions csv = CsvOptions(options);
            if (files.size() > 1) {
                // Each file whole, or a followed one's first rows (waited for), each on its thread.
                std::vector<std::function<TCsvData()>> reads;
                for (std::size_t k = 0; k < files.size(); ++k) {
                    const std::string& f = files[k];
                    names.push_back(f == "-" ? "stdin" : f);
                    if (!followed[k]) {
                        reads.push_back([&f, &csv] { return ReadCsvFile(f, csv); });
                        continue;
                    }
                    inputs[k] = f == "-" ? TLiveInput::Descriptor(0, "standard input", csv) : TLiveInput::File(f, csv);
                    if (f == "-") std::cerr << "timediagram: waiting for rows on standard input\n";
                    else if (access(f.c_str(), F_OK) != 0 && errno == ENOENT) std::cerr << "timediagram: waiting for " << f << "\n";
                    reads.push_back([input = inputs[k].get()] { return input->First(); });
                }
                data = JoinCsvFiles(names, reads, &firstColumns);
            } else if (options.Follow || file == "-") {
                live = file == "-" ? TLiveInput::Descriptor(0, "standard input", csv) : TLiveInput::File(file, csv);
                // A file that is not there yet is waited for; one that cannot be read is an error.
                if (file != "-" && access(file.c_str(), F_OK) != 0 && errno == ENOENT)
                    std::cerr << "timediagram: waiting for " << file << "\n";
                // Standard input may stay silent for long: the window opens first.
                if (file != "-") data = live->First();
            } else {
                data = ReadCsvFiles(files, csv);
            }
            if (data) ChooseColumns(*data, options);  // a column the file does not have, before any window
        }
        doing = "starting";
        RegisterTimeDiagram();
        std::unique_ptr<TWindowSystem> x11 = CreateX11WindowSystem();
        if (!x11 && live && !data) data = live->First();  // no window to wait in
        if (!x11) {
            doing = "painting the main window without a display";
            return RenderWithoutDisplay(data, file, options);
        }
        SetWindowSystem(std::move(x11));
        Application().Initialize();
        TForm1* Form1 = nullptr;
        doing = "creating the main window";
        Application().CreateForm(Form1);
        doing = "showing the main window";
        std::unique_ptr<TViewer> viewer = ShowData(*Form1, data, file == "-" ? "stdin" : file, options);
        data.reset();  // the chart holds its own copy of the points
        if (viewer && live) viewer->Follow(std::move(live));
        if (viewer && files.size() > 1) {
            viewer->SetFiles(names, firstColumns);
            for (std::size_t k = 0; k < inputs.size(); ++k)
                if (inputs[k]) viewer->Follow(std::move(inputs[k]), k);
        }
#ifdef PLOTVANE_HAVE_CLICKHOUSE
        std::shared_ptr<TSourceFeed> feed;
        if (viewer && table) feed = FeedViewer(*viewer, *Form1->Plotvane1, *table);
#endif
        std::unique_ptr<TAwaitFirstRows> await;
        if (live) await = std::make_unique<TAwaitFirstRows>(*Form1, std::move(live), "stdin", options, viewer);
        Application().Run();
#ifdef PLOTVANE_HAVE_CLICKHOUSE
        feed.reset();
#endif
        await.reset();
        viewer.reset();
        delete Form1;
        SetWindowSystem(nullptr);
    } catch (const std::bad_alloc&) {
        std::cerr << "timediagram: out of memory while " << doing << "\n";
        return 1;
    } catch (const Exception& e) {
        std::cerr << "timediagram: " << e.Message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // A file-system error, say, while the program was busy with something else.
        std::cerr << "timediagram: " << e.what() << " while " << doing << "\n";
        return 1;
    }
    return 0;
}
