#pragma once
// A saved layout of the viewer: the data file, the time in view, and the panels top to bottom with
// their shares of the height, their series (axis, colour, name) and their axes' value ranges, as a
// small text that people read and edit:
//
//     # timediagram layout
//     file signals.csv
//     time 45244.9 45245.3
//     panel 0.5
//     series 1 #0072b2 temp
//     axis 1 14.5 25.5
//     panel 0.5
//     series 1 - pressure
//
// `series AXIS COLOUR NAME`: the axis 1 (left) or 2 on (right, outwards), the colour #rrggbb, the
// column's name to the line's end; `-` for the axis or the colour leaves it to the viewer. Lines
// starting with # are comments; blank lines and the spaces around words do not count. The file is
// named relative to the layout's folder; further `file` lines name further files shown beside it.
#include <optional>
#include <string>
#include <vector>

#include "base/layers.h"
#include "platform/color.h"
#include "platform/exception.h"

namespace plotvane {

struct TLayoutSeries {
    std::string Name;
    int Axis = 0;  // 0: the viewer's choice
    std::optional<TColor> Color;
    bool operator==(const TLayoutSeries&) const = default;
};

struct TLayoutAxis {
    int Axis = 1;
    double Low = 0, High = 0;
    bool operator==(const TLayoutAxis&) const = default;
};

struct TLayoutPanel {
    double Share = 0;  // 0: an equal share
    std::vector<TLayoutSeries> Series;
    std::vector<TLayoutAxis> Axes;
    bool operator==(const TLayoutPanel&) const = default;
};

struct TLayoutFile {
    std::string File;  // as written: relative to the layout's folder, or absolute
    std::optional<std::pair<double, double>> Time;
    std::vector<TLayoutPanel> Panels;
    std::vector<std::string> MoreFiles = {};  // the files shown beside File, named likewise
    bool operator==(const TLayoutFile&) const = default;
};

// A layout text that cannot be read; the message names the line and what is wrong.
class ELayoutError : public Exception { using Exception::Exception; };

// The text of a layout, and a layout from a text; `name` names the text in messages.
std::string WriteLayout(const TLayoutFile& layout);
TLayoutFile ReadLayout(const std::string& text, const std::string& name);
// The layout file `path` read; its files made paths from the current folder.
TLayoutFile ReadLayoutFile(const std::string& path);

}  // namespace plotvane
