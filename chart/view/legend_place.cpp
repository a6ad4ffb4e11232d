// Where the legend goes: the place in the chart area that covers the fewest data pixels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "chart/model/series_data.h"
#include "chart/plotvane.h"

namespace plotvane {

namespace {

// The grid the data are counted on, in pixels: coarse enough to cost little, fine enough that a
// legend between two lines finds the room.
constexpr int kCell = 8;
// Room kept around the box: a line just beside it looks as crowded as one under it.
constexpr int kClearance = 6;
// A legend outside takes at most this share (1 / it) of the chart area's width.
constexpr int kMostOutside = 2;
// In this order where places cover as little.
constexpr TLegendPosition kPlaces[] = {lpTopRight,     lpTopLeft,      lpBottomRight, lpBottomLeft,
                                       lpTopCenter,    lpBottomCenter, lpRightCenter, lpLeftCenter};

}  // namespace

std::vector<std::uint8_t> TCustomPlotvane::DataCells(int& columns, int& rows) const {
    const TRect area = ChartArea();
    const int cell = std::max(1, Px(kCell));  // the same cells at any device scale
    columns = int((area.Width() + cell - 1) / cell);
    rows = int((area.Height() + cell - 1) / cell);
    std::vector<std::uint8_t> cells(std::size_t(std::max(columns, 0)) * std::size_t(std::max(rows, 0)), 0);
    if (cells.empty()) return cells;
    std::vector<double> edges(std::size_t(columns) + 1);
    std::vector<TSeriesIndex::TBounds> bands(std::size_t(columns), TSeriesIndex::TBounds{});
    for (const auto& s : FData.SeriesTable()) {
        if (!SeriesShown(*s) || s->Count() == 0) continue;
        // The bands' edges in data x, ascending whichever way the axis runs.
        for (int c = 0; c <= columns; ++c) {
            double y = 0;
            PixelToData(s->Layer, area.Left + c * cell, area.Top, edges[std::size_t(c)], y);
        }
        const bool reversed = edges.front() > edges.back();
        if (reversed) std::reverse(edges.begin(), edges.end());
        if (!(edges.front() < edges.back())) continue;
        std::fill(bands.begin(), bands.end(), TSeriesIndex::TBounds{});
        s->BandBounds(edges, bands);
        for (int c = 0; c < columns; ++c) {
            const TSeriesIndex::TBounds& b = bands[std::size_t(reversed ? columns - 1 - c : c)];
            if (b.Empty()) continue;
            int x = 0, y0 = 0, y1 = 0;
            DataToPixel(s->Layer, edges[0], b.Min, x, y0);
            DataToPixel(s->Layer, edges[0], b.Max, x, y1);
            const long long top = std::max<long long>(0, (std::min(y0, y1) - (long long)area.Top) / cell);
            const long long bottom = std::min<long long>(rows - 1, (std::max(y0, y1) - (long long)area.Top) / cell);
            for (long long r = top; r <= bottom; ++r) cells[std::size_t(r) * std::size_t(columns) + std::size_t(c)] = 1;
        }
    }
    return cells;
}

void TCustomPlotvane::PlaceLegend() {
    if (!FLegend->Visible()) return;
    const TRect area = ChartArea();
    int columns = 0, rows = 0;
    const std::vector<std::uint8_t> cells = DataCells(columns, rows);
    TCanvas& c = FControlBitmap.Canvas();
    const int cell = std::max(1, Px(kCell)), clearance = Px(kClearance);
    TLegendPosition best = lpTopLeft;
    long long fewest = -1;
    for (TLegendPosition place : kPlaces) {
        const TRect box = FLegend->Box(c, area, place);
        if (box.IsEmpty()) return;  // no entries: nothing to place
        // A box that the area cannot hold is no candidate.
        if (box.Left <= area.Left || box.Right >= area.Right || box.Top <= area.Top || box.Bottom >= area.Bottom) continue;
        const long long c0 = std::max<long long>(0, (box.Left - clearance - (long long)area.Left) / cell),
                        c1 = std::min<long long>(columns - 1, (box.Right + clearance - (long long)area.Left) / cell),
                        r0 = std::max<long long>(0, (box.Top - clearance - (long long)area.Top) / cell),
                        r1 = std::min<long long>(rows - 1, (box.Bottom + clearance - (long long)area.Top) / cell);
        long long covered = 0;
        for (long long r = r0; r <= r1; ++r)
            for (long long k = c0; k <= c1; ++k) covered += cells[std::size_t(r) * std::size_t(columns) + std::size_t(k)];
        if (fewest < 0 || covered < fewest) {
            fewest = covered;
            best = place;
        }
    }
    // Over data inside, or no room there: beside the chart area, where it covers nothing, unless
    // it would take most of the width from the data (names of hundreds of characters); then the
    // place covering least, or where the start of the names shows.
    if (fewest != 0 && FLegend->Extent(c, int(area.Height())).cx <= area.Width() / kMostOutside) best = lpOutsideRight;
    FLegend->SetPosition(best);
}

}  // namespace plotvane
