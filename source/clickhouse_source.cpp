#include "source/clickhouse_source.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/dates.h"
#include "source/where_filter.h"

namespace plotvane {

namespace {

[[noreturn]] void Refuse(const std::string& message) { throw EClickHouseError(EClickHouseError::ckServer, message); }

// The rows and cells of a tab-separated answer.
std::vector<std::vector<std::string>> Rows(const std::string& body) {
    std::vector<std::vector<std::string>> rows;
    std::size_t p = 0;
    while (p < body.size()) {
        std::size_t e = body.find('\n', p);
        if (e == std::string::npos) e = body.size();
        std::vector<std::string> cells;
        std::size_t c = p;
        for (;;) {
            const std::size_t t = body.find('\t', c);
            if (t == std::string::npos || t >= e) {
                cells.push_back(body.substr(c, e - c));
                break;
            }
            cells.push_back(body.substr(c, t - c));
            c = t + 1;
        }
        rows.push_back(std::move(cells));
        p = e + 1;
    }
    return rows;
}

double Number(const std::string& cell) {
    if (cell == "\\N") return NAN;
    char* end = nullptr;
    const double v = std::strtod(cell.c_str(), &end);
    if (end == cell.c_str()) return NAN;
    return v;
}

// The type without Nullable( ) around it, and whether it had it.
std::string BareType(std::string type, bool& nullable) {
    nullable = type.rfind("Nullable(", 0) == 0;
    if (nullable) type = type.substr(9, type.size() - 10);
    if (type.rfind("LowCardinality(", 0) == 0) type = type.substr(15, type.size() - 16);
    return type;
}

bool IntegerType(const std::string& t) { return t.rfind("Int", 0) == 0 || t.rfind("UInt", 0) == 0; }
bool NumberType(const std::string& t) {
    return IntegerType(t) || t == "Float32" || t == "Float64" || t.rfind("Decimal", 0) == 0;
}

// Whole numbers printed as such, other doubles with all their digits: a literal reads back as
// the very value.
std::string Digits(double v) {
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char text[40];
    if (v == std::trunc(v) && std::fabs(v) < 0x1p62) std::snprintf(text, sizeof text, "%lld", (long long)v);
    else std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// A raw value beyond every whole number a source holds, for "no such column" in a query.
constexpr double kBeyond = 0x1p62;
// The tables beside a table that --prepare writes: the summary and its rows by block.
constexpr const char* kSummarySuffix = "_pv_summary";
constexpr const char* kRowsSuffix = "_pv_rows";

// The most gaps of a view whose times a query carries back.
constexpr double kMostGaps = 200000;

struct TRawPoint {
    double R, V;
};
// First, lowest, highest and last of a stretch of rows, in the order of their times, each once.
void AppendFour(std::vector<TRawPoint> four, std::vector<TRawPoint>& out) {
    std::stable_sort(four.begin(), four.end(), [](const TRawPoint& a, const TRawPoint& b) { return a.R < b.R; });
    for (std::size_t i = 0; i < four.size(); ++i) {
        if (i > 0 && four[i].R == four[i - 1].R && four[i].V == four[i - 1].V) continue;
        out.push_back(four[i]);
    }
}

}  // namespace

bool IsClickHouseUrl(const std::string& text) { return text.rfind("clickhouse://", 0) == 0; }

namespace {
std::string ValueAs(const std::string& column, bool nullable, std::size_t i);
}

std::string ClickHousePasswordFromEnvironment() {
    if (const char* p = std::getenv("CLICKHOUSE_PASSWORD")) return p;
    if (const char* f = std::getenv("CLICKHOUSE_PASSWORD_FILE")) {
        std::ifstream in(f);
        if (!in) Refuse(std::string("cannot read the password file named by CLICKHOUSE_PASSWORD_FILE"));
        std::string line;
        std::getline(in, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    return {};
}

namespace {

std::string Unescaped(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
            std::isxdigit((unsigned char)s[i + 2])) {
            out += char(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else if (s[i] == '+') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

TClickHouseUrl ParseClickHouseUrl(const std::string& text) {
    if (!IsClickHouseUrl(text)) Refuse("not a clickhouse:// address");
    TClickHouseUrl url;
    std::string rest = text.substr(13);
    const std::size_t q = rest.find('?');
    const std::string query = q == std::string::npos ? "" : rest.substr(q + 1);
    rest = rest.substr(0, q);
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos) Refuse("clickhouse:// address without /database.table");
    std::string authority = rest.substr(0, slash);
    const std::string path = Unescaped(rest.substr(slash + 1));
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        const std::string user = authority.substr(0, at);
        if (user.find(':') != std::string::npos)
            Refuse("a password does not belong in the address: set CLICKHOUSE_PASSWORD or CLICKHOUSE_PASSWORD_FILE");
        url.Server.User = Unescaped(user);
        authority = authority.substr(at + 1);
    }
    if (const std::size_t colon = authority.rfind(':'); colon != std::string::npos && authority.find(']') == std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        char* end = nullptr;
        const long p = std::strtol(port.c_str(), &end, 10);
        if (port.empty() || *end || p < 1 || p > 65535) Refuse("clickhouse:// address: bad port \"" + port + "\"");
        url.Server.Port = int(p);
        authority = authority.substr(0, colon);
    }
    if (authority.empty()) Refuse("clickhouse:// address without a host");
    url.Server.Host = authority;
    const std::size_t dot = path.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == path.size())
        Refuse("clickhouse:// address: name the table as database.table");
    url.Server.Database = path.substr(0, dot);
    url.Table = path.substr(dot + 1);
    std::stringstream pairs(query);
    std::string pair;
    while (std::getline(pairs, pair, '&')) {
        if (pair.empty()) continue;
        const std::size_t eq = pair.find('=');
        const std::string key = pair.substr(0, eq), value = eq == std::string::npos ? "" : Unescaped(pair.substr(eq + 1));
        if (key == "time") url.Time = value;
        else if (key == "values") {
            std::stringstream names(value);
            std::string name;
            while (std::getline(names, name, ','))
                if (!name.empty()) url.Values.push_back(name);
        } else if (key == "where") url.Where = value;
        else if (key == "password") Refuse("a password does not belong in the address: set CLICKHOUSE_PASSWORD or CLICKHOUSE_PASSWORD_FILE");
        else Refuse("clickhouse:// address: unknown parameter \"" + key + "\" (time, values, where)");
    }
    if (url.Time.empty()) Refuse("clickhouse:// address: name the time column (?time=COLUMN)");
    if (url.Values.empty()) Refuse("clickhouse:// address: name the value columns (&values=A,B)");
    return url;
}

std::string DisplayName(const TClickHouseUrl& url) {
    return "clickhouse://" + url.Server.User + "@" + url.Server.Where() + "/" + url.Server.Database + "." + url.Table;
}

double SourceTimeToX(TSourceTime kind, double raw) {
    switch (kind) {
    case stDateTime:
    case stSeconds: return DateTimeFromUnix(raw);
    case stDate: return raw + 25569.0;
    case stNumber: break;
    }
    return raw;
}

namespace {

double XOfDateTime(double r) { return SourceTimeToX(stDateTime, r); }
double XOfDate(double r) { return SourceTimeToX(stDate, r); }
double XOfNumber(double r) { return r; }

double RawOfX(TSourceTime kind, double x) {
    switch (kind) {
    case stDateTime:
    case stSeconds: return UnixFromDateTime(x);
    case stDate: return x - 25569.0;
    case stNumber: break;
    }
    return x;
}

}  // namespace

TClickHouseSource::TClickHouseSource(const TClickHouseUrl& url, double timeoutSeconds)
    : FUrl(url), FClient(url.Server, timeoutSeconds) {
    FFrom = QuoteIdentifier(url.Server.Database) + "." + QuoteIdentifier(url.Table);
    const std::string where = "table " + url.Server.Database + "." + url.Table;
    const auto schema = Rows(Run("DESCRIBE TABLE " + FFrom + " FORMAT TabSeparated", nullptr));
    std::vector<std::string> names;
    auto typeOf = [&](const std::string& column, bool& nullable) -> std::string {
        for (const auto& row : schema)
            if (row.size() >= 2 && row[0] == column) return BareType(row[1], nullable);
        Refuse("ClickHouse at " + url.Server.Where() + ": " + where + " has no column \"" + column + "\"");
    };
    for (const auto& row : schema)
        if (!row.empty()) names.push_back(row[0]);
    bool nullable = false;
    const std::string timeType = typeOf(url.Time, nullable);
    if (nullable) Refuse(where + ": the time column \"" + url.Time + "\" may be NULL (" + timeType + ")");
    if (timeType.rfind("DateTime", 0) == 0 && timeType.rfind("DateTime64", 0) != 0) FTime = stDateTime;
    else if (timeType == "Date") FTime = stDate;
    else if (NumberType(timeType)) {
        FIntegral = IntegerType(timeType);
        FTime = stNumber;
        // Numbers of seconds since 1970 are read as times, as a text file's epoch column is.
        const auto span = Rows(Run("SELECT min(" + RawExpr() + "), max(" + RawExpr() + ") FROM " + FFrom + " FORMAT TabSeparated", nullptr));
        if (!span.empty() && span[0].size() == 2) {
            const double lo = Number(span[0][0]), hi = Number(span[0][1]);
            if (lo >= 1e8 && hi <= 4.1e9) FTime = stSeconds;
        }
    } else {
        Refuse(where + ": the time column \"" + url.Time + "\" is " + timeType + ", not a DateTime, Date or number");
    }
    FNote = "time column \"" + url.Time + "\": " + timeType + (FTime == stSeconds ? " (Unix seconds)" : "");
    for (const auto& v : url.Values) {
        const std::string type = typeOf(v, nullable);
        if (!NumberType(type)) Refuse(where + ": column \"" + v + "\" is " + type + ", not a number");
        FNullable.push_back(nullable);
    }
    if (!url.Where.empty()) FWhere = "(" + SafeWhere(url.Where, names) + ") AND ";
    FSummary = Beside(kSummarySuffix);
    FSummaryRows = Beside(kRowsSuffix);
    FindSummary();
}

namespace {

// The summary's columns of series i: rows, first, last, lowest and highest (value and time), gaps;
// of the raw time r, value v and its test ok written out in full, as a materialized view's query
// takes no subquery of its table on this server version.
std::string SummaryColumns(std::size_t i, const std::string& r, const std::string& v, const std::string& ok) {
    const std::string n = std::to_string(i);
    return "countIf(" + ok + ") AS pv_c" + n + ", argMinIf(" + v + ", " + r + ", " + ok + ") AS pv_fv" + n + ", minIf(" + r + ", " +
           ok + ") AS pv_fr" + n + ", argMaxIf(" + v + ", " + r + ", " + ok + ") AS pv_lv" + n + ", maxIf(" + r + ", " + ok +
           ") AS pv_lr" + n + ", minIf(" + v + ", " + ok + ") AS pv_nv" + n + ", argMinIf(" + r + ", " + v + ", " + ok + ") AS pv_nr" +
           n + ", maxIf(" + v + ", " + ok + ") AS pv_xv" + n + ", argMaxIf(" + r + ", " + v + ", " + ok + ") AS pv_xr" + n +
           ", countIf(NOT " + ok + ") AS pv_g" + n;
}

// The block of raw time r: rounded down, also for rows added before the origin since.
std::string BlockOf(const std::string& r, double origin, double step) {
    const std::string d = "(" + r + " - toInt64(" + Digits(origin) + "))", k = Digits(step);
    return "(intDiv(" + d + ", " + k + ") - (" + d + " < 0 AND " + d + " % " + k + " != 0))";
}

// The same merged over blocks, in the order of the plain query's columns.
std::string MergedSummaryColumns(std::size_t i) {
    const std::string n = std::to_string(i), some = "pv_c" + n + " > 0";
    return "sum(pv_c" + n + "), argMinIf(pv_fv" + n + ", pv_fr" + n + ", " + some + "), minIf(pv_fr" + n + ", " + some +
           "), argMaxIf(pv_lv" + n + ", pv_lr" + n + ", " + some + "), maxIf(pv_lr" + n + ", " + some + "), minIf(pv_nv" + n + ", " +
           some + "), argMinIf(pv_nr" + n + ", pv_nv" + n + ", " + some + "), maxIf(pv_xv" + n + ", " + some + "), argMaxIf(pv_xr" +
           n + ", pv_xv" + n + ", " + some + "), sum(pv_g" + n + "), 0, 0";
}

}  // namespace

void TClickHouseSource::FindSummary() {
    FSummaryStep = 0;
    FSummaryNote.clear();
    // Only whole raw times and the whole table: a filter's rows are not what a summary holds.
    if (!FIntegral || FTime == stDate || !FWhere.empty()) return;
    const auto found = Rows(Run("SELECT count() FROM system.tables WHERE database = " + QuoteString(FUrl.Server.Database) +
                                    " AND name IN (" + QuoteString(FUrl.Table + kSummarySuffix) + ", " +
                                    QuoteString(FUrl.Table + kRowsSuffix) + ") FORMAT TabSeparated",
                                nullptr));
    if (found.empty() || Number(found[0][0]) != 2) return;
    // The summary's columns are by series: one of other value columns (or in another order) has
    // the same sums and is not this one's.
    std::string sums = "SELECT any(pv_origin), any(pv_step), (SELECT count() FROM " + FFrom + "), (SELECT countMerge(pv_n) FROM " +
                       FSummaryRows + "), min(pv_columns = " + ValueNames() + ")";
    for (std::size_t i = 0; i < FUrl.Values.size(); ++i)
        sums += ", sum(pv_c" + std::to_string(i) + ") + sum(pv_g" + std::to_string(i) + ")";
    // A summary there and not used says why: views of all the rows then cost a scan.
    const std::string otherColumns = "summary not used (other columns or an older version): prepare it again";
    try {
        const auto row = Rows(Run(sums + " FROM " + FSummary + " FORMAT TabSeparated", nullptr));
        if (row.empty() || row[0].size() != 5 + FUrl.Values.size()) return;
        if (Number(row[0][4]) != 1) {
            FSummaryNote = otherColumns;
            return;
        }
        // Rows that reached the table and not the summary (or twice).
        bool whole = Number(row[0][3]) == Number(row[0][2]);
        for (std::size_t i = 0; i < FUrl.Values.size(); ++i) whole = whole && Number(row[0][5 + i]) == Number(row[0][2]);
        if (!whole) {
            FSummaryNote = "summary not used (its rows differ from the table's): prepare it again";
            return;
        }
        FSummaryOrigin = Number(row[0][0]);
        FSummaryStep = Number(row[0][1]);
    } catch (const EClickHouseError&) {
        // A summary of other value columns, or packed rows of an earlier form: views read the rows.
        FSummaryNote = otherColumns;
    }
}

std::string TClickHouseSource::ValueNames() const {
    std::string out = "[";
    for (std::size_t i = 0; i < FUrl.Values.size(); ++i) out += (i ? ", " : "") + QuoteString(FUrl.Values[i]);
    return out + "]";
}

// The same answer from the summary: its rows and two blocks, not a scan of the table (3.6 s at
// 100 million rows). The times at the ends come from the first and last blocks' rows, which hold
// the rows without a number too.
std::string TClickHouseSource::SummaryExtentSql() const {
    // Both ends' times in one read of those two blocks.
    const std::string ends = "(SELECT (toInt64(min(tupleElement(pv_t, 1))), toInt64(max(tupleElement(pv_t, 1)))) FROM (SELECT "
                             "finalizeAggregation(pv_rows) AS pv_a FROM " + FSummaryRows + " WHERE pv_bucket IN ((SELECT min(pv_bucket) FROM " +
                             FSummary + "), (SELECT max(pv_bucket) FROM " + FSummary + "))) ARRAY JOIN pv_a AS pv_t)";
    std::string sql = "WITH " + ends + " AS pv_ends SELECT sum(pv_c0) + sum(pv_g0), tupleElement(pv_ends, 1), tupleElement(pv_ends, 2)";
    for (std::size_t i = 0; i < FUrl.Values.size(); ++i) {
        const std::string n = std::to_string(i), some = "pv_c" + n + " > 0";
        sql += ", minIf(pv_nv" + n + ", " + some + "), maxIf(pv_xv" + n + ", " + some + "), sum(pv_c" + n + ")";
    }
    return sql + " FROM " + FSummary + " FORMAT TabSeparated";
}

void TClickHouseSource::Prepare(double rowsPerBlock) {
    if (!FIntegral || FTime == stDate) Refuse(FNote + ": a summary needs times in whole seconds or whole numbers");
    if (!FWhere.empty()) Refuse("a summary is of the whole table: prepare it without where=");
    const auto [low, high] = RawSpan(nullptr);
    const auto count = Rows(Run("SELECT count() FROM " + FFrom + " FORMAT TabSeparated", nullptr));
    const double rows = count.empty() ? 0 : Number(count[0][0]);
    if (rows == 0) Refuse(DisplayName(FUrl) + ": no rows to summarize");
    // A view of W columns reads about N / B rows of the summary and W blocks of B rows at its
    // edges; a row of the summary costs about three of a block, so for W about 1000 the sum is
    // least near B = sqrt(N / 300): 256 rows for 20 million, 1800 for a billion.
    if (rowsPerBlock <= 0) rowsPerBlock = std::clamp(std::sqrt(rows / 300), 64.0, 8192.0);
    const double step = std::max(1.0, std::floor((high - low + 1) / std::max(1.0, rows / std::max(1.0, rowsPerBlock))));
    // The rows' times travel as doubles in the packed rows below.
    if (std::fabs(low) >= 0x1p53 || std::fabs(high) >= 0x1p53) Refuse(FNote + ": a summary needs times within 2^53 of 0");
    const std::string r = RawExpr(), block = BlockOf(r, low, step);
    std::string columns, tuple = "toFloat64(" + r + ")";
    for (std::size_t i = 0; i < FUrl.Values.size(); ++i) {
        const std::string c = QuoteIdentifier(FUrl.Values[i]), v = "toFloat64(" + (FNullable[i] ? "assumeNotNull(" + c + ")" : c) + ")";
        columns += ", " + SummaryColumns(i, r, v, FNullable[i] ? "NOT (isNull(" + c + ") OR isNaN(" + v + "))" : "NOT isNaN(" + v + ")");
        tuple += ", " + (FNullable[i] ? "if(isNull(" + c + "), nan, " + v + ")" : v);
    }
    const std::string summary = "SELECT " + block + " AS pv_bucket, toInt64(" + Digits(low) + ") AS pv_origin, toInt64(" + Digits(step) +
                                ") AS pv_step, " + ValueNames() + " AS pv_columns" + columns + " FROM " + FFrom + " GROUP BY pv_bucket";
    // The rows of a block packed in one array of (time, each series' value: NaN for NULL): a view
    // reads the blocks at its columns' edges, scattered, and each costs a compressed block of each
    // column read, so one column costs a third of three. Their count beside it, for the check.
    // Kept as aggregate states, so that the rows of one block from several inserts become one row
    // again when the server merges its parts: a row here is a mark of the server's index (a table
    // fed a row at a time would otherwise have one for each of its rows). The summary beside it
    // stays plain: a state costs four times a plain row to read, and its rows grow only by one an
    // insert and block.
    const std::string packed = "SELECT " + block + " AS pv_bucket, countState() AS pv_n, groupArrayState((" + tuple + ")) AS pv_rows FROM " +
                               FFrom + " GROUP BY pv_bucket";
    // Each table is filled by a materialized view from the rows inserted after it, and then with
    // the rows there were; rows inserted meanwhile may count twice, which the check of the sums
    // finds (the summary is then not used).
    // A block a granule, so that a set of blocks reads those alone.
    for (const auto& [suffix, select, engine] :
         {std::tuple{kSummarySuffix, summary, "MergeTree ORDER BY pv_bucket"},
          std::tuple{kRowsSuffix, packed, "AggregatingMergeTree ORDER BY pv_bucket SETTINGS index_granularity = 1"}}) {
        const std::string target = Beside(suffix), view = Beside(std::string(suffix) + "_mv");
        Run("DROP TABLE IF EXISTS " + view, nullptr);
        Run("DROP TABLE IF EXISTS " + target, nullptr);
        Run("CREATE TABLE " + target + " ENGINE = " + engine + " AS " + select + " LIMIT 0", nullptr);
        Run("CREATE MATERIALIZED VIEW " + view + " TO " + target + " AS " + select, nullptr);
        // In pieces of whole blocks, a few million rows each: the packed rows of all the table
        // at once would have the server hold all of it in memory.
        const std::string grouped = " GROUP BY pv_bucket", rows = select.substr(0, select.size() - grouped.size());
        const double piece = step * std::max(1.0, std::floor(4e6 / rowsPerBlock));
        for (double from = low; from <= high; from += piece) {
            const double to = std::min(from + piece, high + 1);
            Run("INSERT INTO " + target + " " + rows + " WHERE " + Near(from, to - 1) + r + " >= " + Digits(from) + " AND " + r + " < " +
                    Digits(to) + grouped,
                nullptr);
        }
    }
    FindSummary();
}

TClickHouseSource::~TClickHouseSource() = default;

std::string TClickHouseSource::Beside(const std::string& suffix) const {
    return QuoteIdentifier(FUrl.Server.Database) + "." + QuoteIdentifier(FUrl.Table + suffix);
}

std::pair<double, double> TClickHouseSource::RawSpan(const std::atomic<bool>* cancel) {
    {
        std::lock_guard<std::mutex> lock(FIdLock);
        if (FRawSpan) return *FRawSpan;
    }
    const auto rows = Rows(Run("SELECT count(), min(" + RawExpr() + "), max(" + RawExpr() + ") FROM " + FFrom +
                               (FWhere.empty() ? "" : " WHERE " + FWhere.substr(0, FWhere.size() - 5)) + " FORMAT TabSeparated",
                               cancel));
    if (rows.empty() || rows[0].size() != 3) Refuse("ClickHouse at " + FUrl.Server.Where() + ": an answer of an unexpected form");
    const bool any = Number(rows[0][0]) > 0;
    std::lock_guard<std::mutex> lock(FIdLock);
    FRawSpan = {any ? Number(rows[0][1]) : INFINITY, any ? Number(rows[0][2]) : -INFINITY};
    FRawRows = Number(rows[0][0]);
    return *FRawSpan;
}

TSourceExtent TClickHouseSource::Span(const std::atomic<bool>* cancel) {
    if (FSummaryStep > 0) return Extent(cancel);
    const auto [low, high] = RawSpan(cancel);
    TSourceExtent e;
    {
        std::lock_guard<std::mutex> lock(FIdLock);
        e.Rows = std::size_t(FRawRows);
    }
    e.XMin = e.Rows ? SourceTimeToX(FTime, low) : NAN;
    e.XMax = e.Rows ? SourceTimeToX(FTime, high) : NAN;
    return e;
}

std::string TClickHouseSource::RawExpr() const {
    const std::string t = QuoteIdentifier(FUrl.Time);
    switch (FTime) {
    case stDateTime: return "toInt64(toUInt32(" + t + "))";
    case stDate: return "toInt64(toUInt16(" + t + "))";
    default: return FIntegral ? "toInt64(" + t + ")" : "toFloat64(" + t + ")";
    }
}

std::string TClickHouseSource::Near(double low, double high) const {
    // The server uses the table's order only for a condition on the column itself: this one
    // takes in at least the rows of [low, high] and leaves the exact test to the raw values.
    const std::string t = QuoteIdentifier(FUrl.Time);
    if (FTime == stDateTime) {
        auto second = [](double v) { return std::to_string((long long)std::clamp(v, 0.0, 4294967295.0)); };
        return t + " >= toDateTime(" + second(std::floor(low)) + ") AND " + t + " <= toDateTime(" + second(std::ceil(high)) + ") AND ";
    }
    if (FTime == stDate) return "";
    return (std::isfinite(low) ? t + " >= " + Literal(FIntegral ? std::floor(low) : low) + " AND " : "") +
           (std::isfinite(high) ? t + " <= " + Literal(FIntegral ? std::ceil(high) : high) + " AND " : "");
}

std::string TClickHouseSource::Literal(double raw) const {
    if (FIntegral && !std::isfinite(raw)) return Digits(raw > 0 ? kBeyond : -kBeyond);
    return Digits(raw);
}

std::string TClickHouseSource::Run(const std::string& sql, const std::atomic<bool>* cancel) {
    std::string id;
    {
        std::lock_guard<std::mutex> lock(FIdLock);
        id = "plotvane-" + std::to_string(::getpid()) + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "-" +
             std::to_string(++FCounter);
        FQueryId = id;
    }
    try {
        std::string body = FClient.Query(sql, id, cancel);
        std::lock_guard<std::mutex> lock(FIdLock);
        FQueryId.clear();
        return body;
    } catch (const EClickHouseError& e) {
        // A closed request alone may leave the server working on: it is told to stop.
        if (e.Kind == EClickHouseError::ckCancelled || e.Kind == EClickHouseError::ckTimeout) FClient.Kill(id);
        std::lock_guard<std::mutex> lock(FIdLock);
        FQueryId.clear();
        throw;
    }
}

void TClickHouseSource::Abort() {
    std::string id;
    {
        std::lock_guard<std::mutex> lock(FIdLock);
        id = FQueryId;
    }
    FClient.Kill(id);
}

namespace {

// The value, gap test and name of value column i inside the queries.
std::string ValueAs(const std::string& column, bool nullable, std::size_t i) {
    const std::string c = QuoteIdentifier(column), n = std::to_string(i);
    std::string out = "toFloat64(" + (nullable ? "assumeNotNull(" + c + ")" : c) + ") AS pv_v" + n + ", ";
    out += nullable ? "NOT (isNull(" + c + ") OR isNaN(pv_v" + n + ")) AS pv_ok" + n : "NOT isNaN(pv_v" + n + ") AS pv_ok" + n;
    return out;
}

// First, last, lowest and highest (value and time), for rows where `ok` (all rows where it is
// empty: plain aggregates cost far less than the filtered ones).
std::string FourOf(const std::string& v, const std::string& ok) {
    if (ok.empty())
        return "argMin(" + v + ", pv_r), min(pv_r), argMax(" + v + ", pv_r), max(pv_r), min(" + v + "), argMin(pv_r, " + v + "), max(" + v +
               "), argMax(pv_r, " + v + ")";
    return "argMinIf(" + v + ", pv_r, " + ok + "), minIf(pv_r, " + ok + "), argMaxIf(" + v + ", pv_r, " + ok + "), maxIf(pv_r, " + ok +
           "), minIf(" + v + ", " + ok + "), argMinIf(pv_r, " + v + ", " + ok + "), maxIf(" + v + ", " + ok + "), argMaxIf(pv_r, " +
           v + ", " + ok + ")";
}
std::vector<TRawPoint> FourFrom(const std::vector<std::string>& row, std::size_t at) {
    return {{Number(row[at + 1]), Number(row[at])},
            {Number(row[at + 3]), Number(row[at + 2])},
            {Number(row[at + 5]), Number(row[at + 4])},
            {Number(row[at + 7]), Number(row[at + 6])}};
}

std::string ArrayOf(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + "]";
}

}  // namespace

TSourceExtent TClickHouseSource::Extent(const std::atomic<bool>* cancel) {
    std::string sql;
    if (FSummaryStep > 0) sql = SummaryExtentSql();
    else {
        sql = "SELECT count(), min(pv_r), max(pv_r)";
        for (std::size_t i = 0; i < FUrl.Values.size(); ++i) {
            const std::string n = std::to_string(i);
            sql += ", minIf(pv_v" + n + ", pv_ok" + n + "), maxIf(pv_v" + n + ", pv_ok" + n + "), countIf(pv_ok" + n + ")";
        }
        sql += " FROM (SELECT " + RawExpr() + " AS pv_r";
        for (std::size_t i = 0; i < FUrl.Values.size(); ++i) sql += ", " + ValueAs(FUrl.Values[i], FNullable[i], i);
        sql += " FROM " + FFrom + (FWhere.empty() ? "" : " WHERE " + FWhere.substr(0, FWhere.size() - 5)) + ") FORMAT TabSeparated";
    }
    const auto rows = Rows(Run(sql, cancel));
    TSourceExtent e;
    if (rows.empty() || rows[0].size() != 3 + 3 * FUrl.Values.size()) Refuse("ClickHouse at " + FUrl.Server.Where() + ": an answer of an unexpected form");
    const auto& row = rows[0];
    e.Rows = std::size_t(Number(row[0]));
    {
        std::lock_guard<std::mutex> lock(FIdLock);
        FRawSpan = {e.Rows ? Number(row[1]) : INFINITY, e.Rows ? Number(row[2]) : -INFINITY};
        FRawRows = double(e.Rows);
    }
    e.XMin = e.Rows ? SourceTimeToX(FTime, Number(row[1])) : NAN;
    e.XMax = e.Rows ? SourceTimeToX(FTime, Number(row[2])) : NAN;
    for (std::size_t i = 0; i < FUrl.Values.size(); ++i) {
        const bool any = Number(row[5 + 3 * i]) > 0;
        if (Number(row[5 + 3 * i]) < double(e.Rows)) FGapsSeen = true;
        e.YMin.push_back(any ? Number(row[3 + 3 * i]) : NAN);
        e.YMax.push_back(any ? Number(row[4 + 3 * i]) : NAN);
    }
    return e;
}

std::vector<TSourcePoints> TClickHouseSource::Fetch(const TSourceView& view, const std::atomic<bool>* cancel) {
    FLastBytes = 0;
    const std::size_t nv = FUrl.Values.size();
    std::vector<TSourcePoints> out(nv);
    double (*toX)(double) = FTime == stDate ? XOfDate : FTime == stNumber ? XOfNumber : XOfDateTime;
    const TColumnBounds cb = ColumnBounds(view, FIntegral, toX);
    const std::size_t n = cb.Columns();
    if (n == 0) return out;
    std::vector<std::string> bounds;
    for (const double b : cb.Bounds) bounds.push_back(Literal(b));
    const std::string b0 = bounds.front(), bn = bounds.back();
    std::string values;
    for (std::size_t i = 0; i < nv; ++i) values += ", " + ValueAs(FUrl.Values[i], FNullable[i], i);
    // The column of a row: the approximate one from the map's line, clamped into the view, then
    // moved by comparing with the exact bounds, once: the line is never a whole column off (each
    // comparison costs a tenth of a view of many rows).
    const std::string approx = "least(greatest(toInt64(floor((pv_r - " + Literal(cb.Origin) + ") * " + Digits(cb.Scale) + " + " +
                               Digits(cb.Offset) + ")), 0), " + std::to_string(n - 1) + ")";
    const std::string column = "pv_j0 - (pv_r < pv_b[pv_j0 + 1]) + (pv_r >= pv_b[pv_j0 + 2])";
    const std::string with = "WITH " + ArrayOf(bounds) + " AS pv_b ";
    // Only the columns asked for are read (a subquery of * would read every column of the table).
    const std::string rows = with + "SELECT " + RawExpr() + " AS pv_r" + values + ", " + approx + " AS pv_j0, " + column + " AS pv_j FROM " + FFrom + " WHERE " + FWhere +
                             Near(cb.Bounds.front(), cb.Bounds.back()) + "pv_r >= " + b0 + " AND pv_r < " + bn;
    // Plain aggregates over all rows are exact for columns without gaps; only the count of the
    // gaps is filtered. Where the answer shows gaps, the filtered query is run after all, and
    // later views of this source run it at once.
    auto aggregateSql = [&](const std::string& rowsSql, bool plain) {
        std::string sql = "SELECT pv_j";
        for (std::size_t i = 0; i < nv; ++i) {
            const std::string s = std::to_string(i), v = "pv_v" + s, ok = "pv_ok" + s;
            if (plain) sql += ", count(), " + FourOf(v, "") + ", countIf(NOT " + ok + "), 0, 0";
            else
                sql += ", countIf(" + ok + "), " + FourOf(v, ok) + ", countIf(NOT " + ok + "), minIf(pv_r, NOT " + ok +
                       "), maxIf(pv_r, NOT " + ok + ")";
        }
        return sql + " FROM (" + rowsSql + ") GROUP BY pv_j ORDER BY pv_j FORMAT TabSeparated";
    };
    auto run = [&](const std::string& sql) {
        const std::string body = Run(sql, cancel);
        FLastBytes += body.size();
        return Rows(body);
    };
    auto aggregate = [&](const std::string& rowsSql) {
        if (!FGapsSeen) {
            auto table = run(aggregateSql(rowsSql, true));
            bool gaps = false;
            for (const auto& row : table)
                for (std::size_t i = 0; i < nv && row.size() == 1 + 12 * nv; ++i) gaps |= Number(row[1 + 12 * i + 9]) > 0;
            if (!gaps) return table;
            FGapsSeen = true;
        }
        return run(aggregateSql(rowsSql, false));
    };
    FLastSummarized = false;
    std::vector<std::vector<std::string>> table;
    if (FSummaryStep > 0 && std::isfinite(cb.Bounds.front()) && std::isfinite(cb.Bounds.back()) &&
        (cb.Bounds.back() - cb.Bounds.front()) / double(n) >= 8 * FSummaryStep) {
        // Blocks of the summary that lie wholly within one column are read from the summary;
        // the rows of the others (those that straddle a column's edge) from the summary's rows,
        // ordered by block: a set of blocks on that order reads their granules alone, where a
        // scan of the table's rows by time would read most of them.
        const std::string origin = "toInt64(" + Digits(FSummaryOrigin) + ")", step = Digits(FSummaryStep);
        const double blockLow = std::ceil((cb.Bounds.front() - FSummaryOrigin) / FSummaryStep);
        const double blockHigh = std::floor((cb.Bounds.back() - FSummaryOrigin) / FSummaryStep);
        std::string merged;
        for (std::size_t i = 0; i < nv; ++i) merged += ", " + MergedSummaryColumns(i);
        const std::string blocks = with + "SELECT *, " + origin + " + pv_bucket * " + step + " AS pv_r, " + approx +
                                   " AS pv_j0, " + column +
                                   " AS pv_j FROM " + FSummary + " WHERE pv_bucket >= " + Digits(blockLow) + " AND pv_bucket < " +
                                   Digits(blockHigh) + " AND pv_r + " + step + " <= pv_b[pv_j + 2]";
        auto fromBlocks = run("SELECT pv_j" + merged + " FROM (" + blocks + ") GROUP BY pv_j ORDER BY pv_j FORMAT TabSeparated");
        // The blocks that straddle a column's edge: those that hold a bound inside them.
        std::vector<std::string> straddling;
        for (const double bound : cb.Bounds) {
            const double block = std::floor((bound - FSummaryOrigin) / FSummaryStep);
            if (FSummaryOrigin + block * FSummaryStep != bound) straddling.push_back(Digits(block));
        }
        std::vector<std::vector<std::string>> fromRows;
        if (!straddling.empty()) {
            const std::string list = ArrayOf(straddling);
            const std::string whole = "(" + origin + " + pv_bucket * " + step + " >= pv_b[pv_j + 1] AND " + origin + " + (pv_bucket + 1) * " +
                                      step + " <= pv_b[pv_j + 2])";
            // Each part's rows of a block, their states finalized there: rows of one block not
            // merged yet are rows of it all the same.
            std::string unpacked;
            for (std::size_t i = 0; i < nv; ++i) {
                const std::string k = std::to_string(i);
                unpacked += ", tupleElement(pv_t, " + std::to_string(i + 2) + ") AS pv_x" + k + ", " + ValueAs("pv_x" + k, false, i);
            }
            const std::string edgeRows = with + "SELECT pv_bucket, toInt64(tupleElement(pv_t, 1)) AS pv_r" + unpacked + ", " + approx +
                                         " AS pv_j0, " + column + " AS pv_j FROM (SELECT pv_bucket, finalizeAggregation(pv_rows) AS pv_a FROM " +
                                         FSummaryRows + " WHERE pv_bucket IN (" + list.substr(1, list.size() - 2) +
                                         ")) ARRAY JOIN pv_a AS pv_t WHERE pv_r >= " + b0 + " AND pv_r < " + bn;
            fromRows = aggregate(with + "SELECT * FROM (" + edgeRows + ") WHERE NOT " + whole);
        }
        // Both reduced to one row a column, as the plain query gives them.
        std::map<std::size_t, std::vector<std::string>> byColumn;
        bool gapsFound = false;
        for (const auto* part : {&fromBlocks, &fromRows})
            for (const auto& row : *part) {
                if (row.size() != 1 + 12 * nv) continue;
                auto [it, fresh] = byColumn.try_emplace(std::size_t(Number(row[0])), row);
                for (std::size_t i = 0; i < nv; ++i) {
                    const std::size_t at = 1 + 12 * i;
                    gapsFound |= Number(row[at + 9]) > 0;
                    if (fresh || Number(row[at]) == 0) continue;
                    auto& m = it->second;
                    if (Number(m[at]) == 0) {
                        std::copy(row.begin() + at, row.begin() + at + 12, m.begin() + at);
                        continue;
                    }
                    m[at] = Digits(Number(m[at]) + Number(row[at]));
                    auto take = [&](std::size_t value, std::size_t time, bool better) {
                        if (!better) return;
                        m[at + value] = row[at + value];
                        m[at + time] = row[at + time];
                    };
                    take(1, 2, Number(row[at + 2]) < Number(m[at + 2]));  // the first
                    take(3, 4, Number(row[at + 4]) > Number(m[at + 4]));  // the last
                    take(5, 6, Number(row[at + 5]) < Number(m[at + 5]));  // the lowest
                    take(7, 8, Number(row[at + 7]) > Number(m[at + 7]));  // the highest
                }
            }
        // Gaps in the view need the stretches between them, which only the rows tell.
        if (!gapsFound) {
            for (auto& [j, row] : byColumn) table.push_back(std::move(row));
            FLastSummarized = true;
        }
    }
    if (!FLastSummarized) table = aggregate(rows);
    const std::size_t per = 12;
    struct TColumnState {
        std::vector<TRawPoint> Four;
        double Count = 0, Gaps = 0, FirstGap = 0, LastGap = 0;
    };
    // Per series, the columns in order.
    std::vector<std::vector<std::pair<std::size_t, TColumnState>>> cols(nv);
    std::vector<bool> zoned(nv, false);
    for (const auto& row : table) {
        if (row.size() != 1 + per * nv) continue;
        const std::size_t j = std::size_t(Number(row[0]));
        for (std::size_t i = 0; i < nv; ++i) {
            const std::size_t at = 1 + per * i;
            TColumnState c;
            c.Count = Number(row[at]);
            if (c.Count > 0) c.Four = FourFrom(row, at + 1);
            c.Gaps = Number(row[at + 9]);
            c.FirstGap = Number(row[at + 10]);
            c.LastGap = Number(row[at + 11]);
            if (c.Count == 0 && c.Gaps == 0) continue;
            if (c.Count > 0 && c.Gaps > 0) zoned[i] = true;
            cols[i].push_back({j, std::move(c)});
        }
    }
    // Columns where gaps lie among a series' rows: each stretch between two gaps is a line of its
    // own, reduced apart. A row's stretch is the count of its column's gaps before it; the gaps
    // of a column with one or two are known already, those of the others are asked for first.
    std::vector<std::map<std::size_t, std::vector<double>>> gaps(nv);
    std::vector<std::map<std::pair<std::size_t, std::size_t>, std::vector<TRawPoint>>> pieces(nv);
    FLastApproximate = false;
    for (std::size_t i = 0; i < nv; ++i) {
        if (!zoned[i]) continue;
        const std::string s = std::to_string(i);
        std::vector<std::string> many;
        double manyGaps = 0;
        for (const auto& [j, c] : cols[i]) {
            if (c.Gaps == 0 || c.Count == 0) continue;
            gaps[i][j] = c.Gaps == 1 ? std::vector<double>{c.FirstGap} : std::vector<double>{c.FirstGap, c.LastGap};
            if (c.Gaps > 2) {
                many.push_back(std::to_string(j));
                manyGaps += c.Gaps;
            }
        }
        if (!many.empty() && manyGaps <= kMostGaps) {
            const std::string gsql = "SELECT pv_j, arraySort(groupArray(pv_r)) FROM (" + rows + ") WHERE NOT pv_ok" + s +
                                     " AND pv_j IN (" + ArrayOf(many).substr(1, ArrayOf(many).size() - 2) +
                                     ") GROUP BY pv_j FORMAT TabSeparated";
            const std::string gbody = Run(gsql, cancel);
            FLastBytes += gbody.size();
            for (const auto& row : Rows(gbody)) {
                if (row.size() != 2 || row[1].size() < 2) continue;
                std::vector<double> list;
                std::stringstream items(row[1].substr(1, row[1].size() - 2));
                std::string item;
                while (std::getline(items, item, ',')) list.push_back(Number(item));
                gaps[i][std::size_t(Number(row[0]))] = std::move(list);
            }
        } else if (!many.empty()) {
            // Beyond that many gaps, the stretches between a column's first and last gap are
            // drawn as one: the view says it is approximate.
            FLastApproximate = true;
            out[i].Approximate = true;
        }
        std::vector<std::string> lists(n, "[" + Literal(INFINITY) + "]"), zonedColumns;
        for (const auto& [j, list] : gaps[i]) {
            zonedColumns.push_back(std::to_string(j));
            std::vector<std::string> items;
            for (const double g : list) items.push_back(Literal(g));
            lists[j] = ArrayOf(items);
        }
        const std::string psql = "WITH " + ArrayOf(lists) + " AS pv_g SELECT pv_j, arrayCount(g -> g < pv_r, pv_g[pv_j + 1]) AS pv_piece, " +
                                 FourOf("pv_v" + s, "pv_ok" + s) + " FROM (" + rows + ") WHERE pv_ok" + s + " AND pv_j IN (" +
                                 ArrayOf(zonedColumns).substr(1, ArrayOf(zonedColumns).size() - 2) + ") GROUP BY pv_j, pv_piece ORDER BY pv_j, pv_piece FORMAT TabSeparated";
        const std::string pbody = Run(psql, cancel);
        FLastBytes += pbody.size();
        for (const auto& row : Rows(pbody)) {
            if (row.size() != 10) continue;
            pieces[i][{std::size_t(Number(row[0])), std::size_t(Number(row[1]))}] = FourFrom(row, 2);
        }
    }
    // The rows just outside: the line that enters and leaves the view.
    // Searched in windows that grow from the view's width: the table's order makes a window cheap
    // where a search of all the rows before the view would read them all. None beyond the rows'
    // first and last times.
    const std::pair<double, double> span = RawSpan(cancel);
    const double rawMin = span.first, rawMax = span.second;
    auto neighbour = [&](bool before) -> std::vector<std::string> {
        const double edge = before ? cb.Bounds.front() : cb.Bounds.back();
        if (!std::isfinite(edge) || (before ? edge <= rawMin : edge > rawMax)) return {};
        double width = std::isfinite(cb.Bounds.back()) ? cb.Bounds.back() - cb.Bounds.front() : 1;
        width = std::max(width, FIntegral ? 1.0 : std::fabs(edge) * 1e-12 + 1e-300);
        for (int tries = 0; tries < 64; ++tries, width *= 16) {
            const bool last = before ? edge - width <= rawMin : edge + width > rawMax;
            const double far = before ? (last ? rawMin : edge - width) : (last ? std::nextafter(rawMax, INFINITY) : edge + width);
            std::string q = "SELECT " + RawExpr() + " AS pv_r" + values + " FROM " + FFrom + " WHERE " + FWhere +
                            Near(std::min(edge, far), std::max(edge, far)) + (before ? "pv_r < " + Literal(edge) + " AND pv_r >= " + Literal(far)
                                    : "pv_r >= " + Literal(edge) + " AND pv_r < " + Literal(far)) +
                            " ORDER BY pv_r " + (before ? "DESC" : "ASC") + " LIMIT 1 FORMAT TabSeparated";
            const std::string body = Run(q, cancel);
            FLastBytes += body.size();
            auto found = Rows(body);
            if (!found.empty() && found[0].size() == 1 + 2 * nv) return found[0];
            if (last) break;
        }
        return {};
    };
    const auto before = neighbour(true), after = neighbour(false);
    for (std::size_t i = 0; i < nv; ++i) {
        // The series' stretches in order: a group of a column's rows between gaps (its first,
        // last, lowest and highest) or a gap.
        struct TItem {
            std::vector<TRawPoint> Four;  // none for a gap
            double GapR = 0;
        };
        std::vector<TItem> items;
        auto side = [&](const std::vector<std::string>& row) {
            if (row.empty()) return;
            const bool ok = Number(row[2 + 2 * i]) != 0;
            if (ok) items.push_back({{{Number(row[0]), Number(row[1 + 2 * i])}}, 0});
            else items.push_back({{}, Number(row[0])});
        };
        side(before);
        for (const auto& [j, c] : cols[i]) {
            if (c.Gaps == 0) {
                items.push_back({c.Four, 0});
                continue;
            }
            const auto list = gaps[i].find(j);
            if (list == gaps[i].end()) {
                items.push_back({{}, c.FirstGap});  // gaps only: one breaks the line
                continue;
            }
            bool broken = false;
            for (std::size_t k = 0; k <= list->second.size(); ++k) {
                if (const auto it = pieces[i].find({j, k}); it != pieces[i].end()) {
                    items.push_back({it->second, 0});
                    broken = false;
                }
                if (k < list->second.size() && !broken) {
                    items.push_back({{}, list->second[k]});
                    broken = true;
                }
            }
        }
        const std::size_t inView = items.size();
        side(after);
        // A line's last point ends its last segment, which leaves that point's pixel out unless
        // a row before drew it: a row on that pixel row that the line left later, to a row off
        // it. Where the group that ends a line has its last row on the row of its lowest or
        // highest, the first of its rows on that pixel row and the last off it are asked for;
        // with them in the points the line draws that pixel exactly when all the rows draw it.
        std::vector<std::size_t> ends;
        std::vector<TValueBand> bands;
        if (i < view.Y.size()) {
            const TAxisMap& ym = view.Y[i];
            for (std::size_t k = 0; k < inView; ++k) {
                const auto& f = items[k].Four;
                if (f.size() != 4 || f[0].R == f[1].R || (k + 1 < items.size() && !items[k + 1].Four.empty())) continue;
                const int last = ym.Clamped(f[1].V);
                if (last != ym.Clamped(f[2].V) && last != ym.Clamped(f[3].V)) continue;
                ends.push_back(k);
                bands.push_back(ValueBand(ym, last));
            }
        }
        if (!ends.empty()) {
            std::vector<std::string> lo, hi, low, high, ranges;
            for (std::size_t e = 0; e < ends.size(); ++e) {
                lo.push_back(Literal(items[ends[e]].Four[0].R));
                hi.push_back(Literal(items[ends[e]].Four[1].R));
                low.push_back(Digits(bands[e].Low));
                high.push_back(Digits(bands[e].High));
                ranges.push_back("(pv_r >= " + lo.back() + " AND pv_r <= " + hi.back() + ")");
            }
            const std::string s = std::to_string(i), v = "pv_v" + s;
            const std::string on = "pv_ok" + s + " AND " + v + " >= pv_low[pv_e] AND " + v + " <= pv_high[pv_e]";
            const std::string off = "pv_ok" + s + " AND NOT (" + v + " >= pv_low[pv_e] AND " + v + " <= pv_high[pv_e])";
            std::string esql = "WITH " + ArrayOf(low) + " AS pv_low, " + ArrayOf(high) + " AS pv_high SELECT pv_e, minIf(pv_r, " + on +
                               "), argMinIf(" + v + ", pv_r, " + on + "), maxIf(pv_r, " + off + "), argMaxIf(" + v + ", pv_r, " + off +
                               "), countIf(" + off + "), countIf(" + on + ") FROM (WITH " + ArrayOf(lo) + " AS pv_lo, " + ArrayOf(hi) + " AS pv_hi SELECT " +
                               RawExpr() + " AS pv_r" + values +
                               ", arrayFirstIndex(k -> pv_r >= pv_lo[k] AND pv_r <= pv_hi[k], arrayEnumerate(pv_lo)) AS pv_e FROM " +
                               FFrom + " WHERE " + FWhere + Near(items[ends.front()].Four[0].R, items[ends.back()].Four[1].R) +
                               "pv_r >= " + lo.front() + " AND pv_r <= " + hi.back();
            if (ends.size() <= 64) {
                std::string any;
                for (const auto& r : ranges) any += (any.empty() ? "" : " OR ") + r;
                esql += " AND (" + any + ")";
            }
            esql += ") WHERE pv_e > 0 GROUP BY pv_e FORMAT TabSeparated";
            const std::string ebody = Run(esql, cancel);
            FLastBytes += ebody.size();
            for (const auto& row : Rows(ebody)) {
                const std::size_t e = std::size_t(Number(row[0]));
                if (row.size() != 7 || e < 1 || e > ends.size() || Number(row[5]) == 0) continue;
                const TRawPoint firstOn{Number(row[1]), Number(row[2])}, lastOff{Number(row[3]), Number(row[4])};
                auto& f = items[ends[e - 1]].Four;
                f.push_back(lastOff);
                if (firstOn.R < lastOff.R) f.push_back(firstOn);
            }
        }
        std::vector<TRawPoint> pts;
        for (const auto& item : items) {
            if (item.Four.empty()) pts.push_back({item.GapR, NAN});
            else AppendFour(item.Four, pts);
        }
        out[i].X.reserve(pts.size());
        out[i].Y.reserve(pts.size());
        for (const auto& p : pts) {
            out[i].X.push_back(toX(p.R));
            out[i].Y.push_back(p.V);
        }
    }
    return out;
}

std::optional<TSeriesSource::TNearest> TClickHouseSource::Nearest(std::size_t series, double x, const std::atomic<bool>* cancel) {
    if (series >= FUrl.Values.size() || !std::isfinite(x)) return std::nullopt;
    const double raw = RawOfX(FTime, x);
    const std::string s = std::to_string(series);
    double width = FIntegral ? 1 : std::max(std::fabs(raw) * 1e-9, 1e-300);
    for (int tries = 0; tries < 40; ++tries, width *= 16) {
        const double lo = raw - width, hi = raw + width;
        // Of two rows as near, the later: the readout of points in memory chooses so too.
        const std::string q = "SELECT pv_r, pv_v" + s + " FROM (SELECT " + RawExpr() + " AS pv_r, " +
                              ValueAs(FUrl.Values[series], FNullable[series], series) + " FROM " + FFrom + " WHERE " + FWhere +
                              Near(lo, hi) + RawExpr() + " >= " + Literal(std::floor(lo)) + " AND " + RawExpr() + " <= " + Literal(std::ceil(hi)) +
                              ") WHERE pv_ok" + s + " ORDER BY abs(pv_r - " + Digits(raw) + ") ASC, pv_r DESC LIMIT 1 FORMAT TabSeparated";
        const auto rows = Rows(Run(q, cancel));
        if (!rows.empty() && rows[0].size() == 2) return TNearest{SourceTimeToX(FTime, Number(rows[0][0])), Number(rows[0][1])};
        if (std::fabs(lo) > kBeyond && std::fabs(hi) > kBeyond) break;
    }
    return std::nullopt;
}

}  // namespace plotvane
