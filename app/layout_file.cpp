/*
 * Turns a layout into its text and back, and reads one from disk. WriteLayout emits the file
 * lines, the time, then each panel followed by its series and axes. ReadLayout parses that text
 * line by line through a TLine cursor whose failures name the text and line, and it hangs series
 * and axis lines on the last panel. ReadLayoutFile parses a file and rebases relative data paths
 * on its folder.
 */
#include "app/layout_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace plotvane {

namespace {

// Beyond these a layout is not one a viewer wrote or a person edited.
constexpr std::size_t kMaxLayoutBytes = 1 << 20;
constexpr std::size_t kMaxPanels = 64;
constexpr std::size_t kMaxFiles = 64;

// %.17g writes enough digits that reading the word back gives the same double, so a written layout
// reads back equal.
std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// Red sits in the low byte of TColor: 0xb27200 prints as #0072b2; eight bytes hold the seven
// characters and the terminator.
std::string Colour(TColor c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return buf;
}

// Strips spaces, tabs and carriage returns, so CR LF lines read like the rest; an all-blank line
// gives the empty string.
std::string Trimmed(const std::string& s) {
    const std::size_t from = s.find_first_not_of(" \t\r");
    if (from == std::string::npos) return "";
    return s.substr(from, s.find_last_not_of(" \t\r") - from + 1);
}

// The reading of one line: its words one at a time, the rest as a whole.
class TLine {
public:
    TLine(std::string text, std::string where) : FText(std::move(text)), FWhere(std::move(where)) {}
    // Skips blanks from the cursor, then moves it to the blank after the word, or to the end when
    // none follows; fails when only blanks remain.
    std::string Word() {
        const std::size_t from = FText.find_first_not_of(" \t", FAt);
        if (from == std::string::npos) Fail("a word is missing");
        FAt = std::min(FText.find_first_of(" \t", from), FText.size());
        return FText.substr(from, FAt - from);
    }
    // Takes everything left as one trimmed string, so a series name or file path may hold spaces;
    // the cursor then sits at the line's end.
    std::string Rest() {
        const std::string rest = Trimmed(FText.substr(std::min(FAt, FText.size())));
        if (rest.empty()) Fail("a name is missing");
        FAt = FText.size();
        return rest;
    }
    // The whole word must parse and be finite: "inf" parses but fails isfinite, and "1.5x" leaves
    // characters unread.
    double Finite() {
        const std::string w = Word();
        double v = 0;
        const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (error != std::errc() || end != w.data() + w.size() || !std::isfinite(v)) Fail("\"" + w + "\" is not a number");
        return v;
    }
    int Axis(bool optional) {
        const std::string w = Word();
        if (optional && w == "-") return 0;
        int a = 0;
        const auto [end, error] = std::from_chars(w.data(), w.data() + w.size(), a);
        if (error != std::errc() || end != w.data() + w.size() || a < 1 || a > kLayers)
            Fail("\"" + w + "\" is not an axis from 1 to " + std::to_string(kLayers));
        return a;
    }
    std::optional<TColor> Color() {
        const std::string w = Word();
        if (w == "-") return std::nullopt;
        unsigned rgb = 0;
        // Parsing starts after the '#' (clamped for a one-character word), and the length check
        // demands six hex digits; #0072b2 gives 0x0072b2, whose outer bytes swap into TColor
        // 0xb27200, the inverse of Colour.
        const auto [end, error] = std::from_chars(w.data() + std::min<std::size_t>(1, w.size()), w.data() + w.size(), rgb, 16);
        if (w.size() != 7 || w[0] != '#' || error != std::errc() || end != w.data() + w.size())
            Fail("\"" + w + "\" is not a colour #rrggbb");
        return TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    }
    void End() {
        if (FText.find_first_not_of(" \t", FAt) != std::string::npos) Fail("more than the line should hold");
    }
    [[noreturn]] void Fail(const std::string& what) const { throw ELayoutError(FWhere + ": " + what); }

private:
    std::string FText, FWhere;
    std::size_t FAt = 0;
};

}  // namespace

std::string WriteLayout(const TLayoutFile& layout) {
    std::string out =
        "# timediagram layout: the data file, the time in view, and the panels top to bottom, each with\n"
        "# its share of the height, its series (axis: 1 left, 2 on right; colour; name) and its axes' ranges\n";
    out += "file " + layout.File + "\n";
    for (const std::string& f : layout.MoreFiles) out += "file " + f + "\n";
    if (layout.Time) out += "time " + Number(layout.Time->first) + " " + Number(layout.Time->second) + "\n";
    for (const TLayoutPanel& p : layout.Panels) {
        out += "panel " + Number(p.Share) + "\n";
        for (const TLayoutSeries& s : p.Series)
            out += "series " + (s.Axis ? std::to_string(s.Axis) : "-") + " " + (s.Color ? Colour(*s.Color) : "-") + " " +
                   s.Name + "\n";
        for (const TLayoutAxis& a : p.Axes)
            out += "axis " + std::to_string(a.Axis) + " " + Number(a.Low) + " " + Number(a.High) + "\n";
    }
    return out;
}

TLayoutFile ReadLayout(const std::string& text, const std::string& name) {
    if (text.size() > kMaxLayoutBytes) throw ELayoutError(name + ": longer than a layout (" + std::to_string(kMaxLayoutBytes) + " bytes)");
    TLayoutFile layout;
    std::istringstream in(text);
    std::string raw;
    bool file = false;
    // The count covers comment and blank lines too, so messages point at the line as it stands in
    // the text.
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string text = Trimmed(raw);
        if (text.empty() || text[0] == '#') continue;
        TLine line(text, name + ":" + std::to_string(number));
        const std::string key = line.Word();
        if (key == "file") {
            // File counts as one of the kMaxFiles: once File and kMaxFiles - 1 further files are
            // read, the next file line fails.
            if (layout.MoreFiles.size() + 1 == kMaxFiles) line.Fail("more than " + std::to_string(kMaxFiles) + " files");
            (file ? layout.MoreFiles.emplace_back() : layout.File) = line.Rest();
            file = true;
        } else if (key == "time") {
            const double low = line.Finite(), high = line.Finite();
            // The negated test also rejects equal ends; a later time line replaces an earlier one.
            if (!(low < high)) line.Fail("the time in view runs from the earlier to the later");
            layout.Time = std::pair(low, high);
            line.End();
        } else if (key == "panel") {
            if (layout.Panels.size() == kMaxPanels) line.Fail("more than " + std::to_string(kMaxPanels) + " panels");
            TLayoutPanel panel;
            // The trimmed text starts with the five letters of "panel"; an empty remainder leaves
            // Share 0, an equal share.
            const std::string rest = Trimmed(text.substr(5));
            if (!rest.empty()) {
                panel.Share = line.Finite();
                if (!(panel.Share >= 0 && panel.Share <= 1)) line.Fail("a share of the height is from 0 to 1");
                line.End();
            }
            layout.Panels.push_back(panel);
        } else if (key == "series" || key == "axis") {
            if (layout.Panels.empty()) line.Fail(key + " before the first panel");
            TLayoutPanel& panel = layout.Panels.back();
            if (key == "series") {
                TLayoutSeries s;
                s.Axis = line.Axis(true);
                s.Color = line.Color();
                s.Name = line.Rest();
                panel.Series.push_back(s);
            } else {
                TLayoutAxis a;
                a.Axis = line.Axis(false);
                a.Low = line.Finite();
                a.High = line.Finite();
                if (a.Low == a.High) line.Fail("an axis's range has two ends");
                line.End();
                panel.Axes.push_back(a);
            }
        } else {
            line.Fail("\"" + key + "\" is none of file, time, panel, series, axis");
        }
    }
    if (!file) throw ELayoutError(name + ": no file line names the data");
    return layout;
}

TLayoutFile ReadLayoutFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ELayoutError(path + ": cannot be read");
    std::string text;
    char buf[4096];
    // read fails on the last partial chunk, but gcount still holds its bytes; stopping once past
    // the limit lets ReadLayout report the size.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, std::size_t(in.gcount()));
        if (text.size() > kMaxLayoutBytes) break;
    }
    TLayoutFile layout = ReadLayout(text, path);
    const auto fromHere = [&](std::string& f) {
        const std::filesystem::path file(f);
        // A layout views/a.layout naming ../data/s.csv gives views/../data/s.csv, normalised to
        // data/s.csv; absolute paths stay as written.
        if (file.is_relative()) f = (std::filesystem::path(path).parent_path() / file).lexically_normal().string();
    };
    fromHere(layout.File);
    for (std::string& f : layout.MoreFiles) fromHere(f);
    return layout;
}

}  // namespace plotvane
