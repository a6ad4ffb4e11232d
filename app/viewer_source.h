#pragma once
// A clickhouse:// address opened as a file: the table's source, the data a viewer starts from
// (a view of all the rows), and the feed that shows each later view from the database.
#include <memory>
#include <string>
#include <vector>

#include "app/viewer.h"
#include "data/csv.h"
#include "source/clickhouse_source.h"
#include "source/source_feed.h"

namespace plotvane {

struct TOpenedSource {
    std::shared_ptr<TClickHouseSource> Source;
    TCsvData Data;                         // each series' overview as its own times
    std::vector<TSourcePoints> Overview;  // the same, for the feed
    std::string Name;                      // the address as titles show it, without a password
};

// Opens the address with the password from the environment; raises EClickHouseError (or
// EWhereError) saying what and where.
TOpenedSource OpenClickHouse(const std::string& url);
// Keeps the viewer's series fed from the source, its notes in the top line; the readout shows the
// rows nearest the pointer from the source as they come. The viewer must outlive the feed.
std::shared_ptr<TSourceFeed> FeedViewer(TViewer& viewer, TCustomPlotvane& chart, const TOpenedSource& opened);

}  // namespace plotvane
