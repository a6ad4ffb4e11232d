#pragma once
// A series source over a table of a column database: one time column and one or more value
// columns, the per-column aggregation done by the server.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "source/clickhouse_client.h"
#include "source/series_source.h"

namespace plotvane {

// clickhouse://[user@]host[:port]/database.table?time=COLUMN&values=A,B[&where=...]
struct TClickHouseUrl {
    TClickHouseServer Server;
    std::string Table;
    std::string Time;
    std::vector<std::string> Values;
    std::string Where;  // as typed; checked and quoted by SafeWhere
};
// Whether text starts as such a URL.
bool IsClickHouseUrl(const std::string& text);
// Raises EClickHouseError (ckServer) naming what is wrong. A password in the URL is refused: it
// comes from CLICKHOUSE_PASSWORD or the file named by CLICKHOUSE_PASSWORD_FILE.
TClickHouseUrl ParseClickHouseUrl(const std::string& text);
// The password for a URL from the environment, "" for none.
std::string ClickHousePasswordFromEnvironment();
// The URL as the title and messages show it (never with a password).
std::string DisplayName(const TClickHouseUrl& url);

// How the time column reads as x.
enum TSourceTime : unsigned char {
    stDateTime,  // DateTime: Unix seconds, x in days
    stDate,      // Date: days since 1970, x in days
    stSeconds,   // a number column of Unix seconds, x in days
    stNumber,    // a plain number, x as it is
};
// The raw value's x for each kind: the arithmetic the chart's data would hold from memory too.
double SourceTimeToX(TSourceTime kind, double raw);

class TClickHouseSource : public TSeriesSource {
public:
    // Reads the table's schema: raises EClickHouseError for no such table, a time column that is
    // not a time or number, or a value column that is not a number.
    TClickHouseSource(const TClickHouseUrl& url, double timeoutSeconds = 60);
    ~TClickHouseSource() override;

    std::vector<std::string> SeriesNames() const override { return FUrl.Values; }
    bool TimeIsDate() const override { return FTime != stNumber; }
    TSourceTime TimeKind() const { return FTime; }
    // The schema's note for the top line: `time column "ts": DateTime`.
    const std::string& Note() const { return FNote; }
    // Why a summary beside the table is not used (empty where there is none, or it is used).
    const std::string& SummaryNote() const { return FSummaryNote; }

    TSourceExtent Extent(const std::atomic<bool>* cancel = nullptr) override;
    // The rows and their span of time alone, as a first view of all of them needs: the time
    // column read and not the values (or the summary, where there is one); YMin and YMax may be
    // empty.
    TSourceExtent Span(const std::atomic<bool>* cancel = nullptr);
    std::vector<TSourcePoints> Fetch(const TSourceView& view, const std::atomic<bool>* cancel = nullptr) override;
    std::optional<TNearest> Nearest(std::size_t series, double x, const std::atomic<bool>* cancel = nullptr) override;
    void Abort() override;

    // Builds the summary of the table (replacing one there is): per block of about rowsPerBlock
    // rows, each series' first, last, lowest and highest row and its gaps, in the table
    // "TABLE_pv_summary" of the same database, and the rows again ordered by block in
    // "TABLE_pv_rows"; materialized views ("..._mv") add the rows inserted later to both. Views
    // spanning many blocks a column then read the summary, and rows only of the blocks that
    // straddle a column's edge. A summary whose rows do not add up to the table's, or of other
    // value columns, is not used.
    // A rowsPerBlock of 0 chooses it from the table's rows.
    void Prepare(double rowsPerBlock = 0);
    // Whether a summary is used, and whether the last Fetch used it.
    bool HasSummary() const { return FSummaryStep > 0; }
    bool LastFetchSummarized() const { return FLastSummarized; }

    // The bytes of the answers of the last Fetch, for the speed figures.
    std::size_t LastFetchBytes() const { return FLastBytes; }
    // Whether the last Fetch met more gaps than it carries back, and drew the stretches between a
    // column's first and last gap as one (a top line says so).
    bool LastFetchApproximate() const { return FLastApproximate; }

private:
    std::string Run(const std::string& sql, const std::atomic<bool>* cancel);
    std::string RawExpr() const;
    // The first and last raw time of the rows, asked once (+inf, -inf for none).
    std::pair<double, double> RawSpan(const std::atomic<bool>* cancel);
    std::string Literal(double raw) const;
    // A condition on the time column itself that holds for the rows of raw times [low, high]
    // (and maybe a few more), so that the server reads only their part of the table; "" or
    // ending in " AND ".
    std::string Near(double low, double high) const;

    TClickHouseUrl FUrl;
    TClickHouseClient FClient;
    TSourceTime FTime = stDateTime;
    bool FIntegral = true;  // raw times are whole numbers
    std::vector<bool> FNullable;
    std::string FFrom;   // the quoted table
    std::string FWhere;  // "" or "(condition) AND "
    std::string FNote, FSummaryNote;
    std::string FQueryId;  // the running query's, under FIdLock
    std::mutex FIdLock;
    std::optional<std::pair<double, double>> FRawSpan;  // under FIdLock, with FRawRows
    double FRawRows = 0;
    // The summary's name, the raw time its blocks start from and their length; 0 for none.
    std::string FSummary, FSummaryRows;
    // A table's name beside the source table's, quoted.
    std::string Beside(const std::string& suffix) const;
    double FSummaryOrigin = 0, FSummaryStep = 0;
    bool FLastSummarized = false;
    void FindSummary();
    std::string SummaryExtentSql() const;
    // The value columns' names as an array literal, which a summary keeps.
    std::string ValueNames() const;
    std::size_t FLastBytes = 0;
    bool FLastApproximate = false;
    // Whether a view met a gap: then views aggregate with the gap test, not plainly first.
    std::atomic<bool> FGapsSeen{false};
    long long FCounter = 0;
};

}  // namespace plotvane
