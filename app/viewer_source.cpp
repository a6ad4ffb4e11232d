#include "app/viewer_source.h"

#include <algorithm>
#include <cmath>

namespace plotvane {

namespace {

// The columns of the view of all the rows a viewer starts from: fine enough that a fit's
// lines look right before the first view's points come, few enough to come at once.
constexpr int kOverviewColumns = 4096;

}  // namespace

TOpenedSource OpenClickHouse(const std::string& url) {
    TClickHouseUrl u = ParseClickHouseUrl(url);
    u.Server.Password = ClickHousePasswordFromEnvironment();
    TOpenedSource o;
    o.Name = DisplayName(u);
    o.Source = std::make_shared<TClickHouseSource>(u);
    // The time's span alone: the first view's points give the values' ranges for the fit.
    const TSourceExtent e = o.Source->Span();
    if (e.Rows == 0) throw EClickHouseError(EClickHouseError::ckServer, o.Name + ": no rows");
    const long double span = e.XMax > e.XMin ? (long double)e.XMax - e.XMin : 1;
    const long double k = (kOverviewColumns - 1) / span;
    TSourceView all;
    all.X = TAxisMap(k, -k * e.XMin, false, 0);
    all.FirstColumn = 0;
    all.EndColumn = kOverviewColumns;
    o.Overview = o.Source->Fetch(all);
    o.Data.TimeName = u.Time;
    o.Data.DateTimes = o.Source->TimeIsDate();
    // Why a summary is not used comes first: the top line cuts what does not fit.
    o.Data.TimeNote = (o.Source->SummaryNote().empty() ? "" : o.Source->SummaryNote() + "; ") + o.Source->Note();
    o.Data.Header = true;
    const auto names = o.Source->SeriesNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        TCsvSeries s;
        s.Name = names[i];
        s.Times = o.Overview[i].X;
        s.Values = o.Overview[i].Y;
        o.Data.Series.push_back(std::move(s));
        o.Data.Times.insert(o.Data.Times.end(), o.Overview[i].X.begin(), o.Overview[i].X.end());
    }
    std::sort(o.Data.Times.begin(), o.Data.Times.end());
    o.Data.Times.erase(std::unique(o.Data.Times.begin(), o.Data.Times.end()), o.Data.Times.end());
    return o;
}

std::shared_ptr<TSourceFeed> FeedViewer(TViewer& viewer, TCustomPlotvane& chart, const TOpenedSource& opened) {
    const auto names = opened.Source->SeriesNames();
    std::vector<std::size_t> index;
    for (TSeries* s : viewer.Series())
        index.push_back(std::size_t(std::find(names.begin(), names.end(), s->Name()) - names.begin()));
    std::shared_ptr<TSourceFeed> feed(new TSourceFeed(chart, viewer.Series(), opened.Source, opened.Overview, index),
                                      [&viewer](TSourceFeed* f) {
                                          viewer.Readout().ExactNearest = nullptr;
                                          delete f;
                                      });
    feed->OnNote = [&viewer](const std::string& note) { viewer.SetMessage(note); };
    TSourceFeed* f = feed.get();
    viewer.Readout().ExactNearest = [f](std::size_t k, double t) -> std::optional<std::pair<double, double>> {
        if (const auto n = f->Nearest(k, t)) return std::pair{n->X, n->Y};
        return std::nullopt;
    };
    feed->OnNearest = [&viewer, &chart] {
        if (viewer.ReadoutShown()) chart.Repaint();
    };
    return feed;
}

}  // namespace plotvane
