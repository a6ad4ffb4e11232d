// Series read from a private database server: the picture of the rows the server reduces per pixel
// column is the picture of all the rows in memory, pixel for pixel; errors say what and where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "chart/plotvane.h"
#include "platform/vector_device.h"
#include "source/clickhouse_source.h"
#include "source/source_feed.h"
#include "tests/source/clickhouse_server.h"
#include "tests/support/live_chart.h"

namespace plotvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One server for the suite: starting one takes seconds.
class ClickHouseSource : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!test::TPrivateClickHouse::Installed()) return;
        Server = std::make_unique<test::TPrivateClickHouse>();
        if (Server->Ready) LoadRows();
    }
    static void TearDownTestSuite() { Server.reset(); }
    void SetUp() override {
        if (!test::TPrivateClickHouse::Installed()) GTEST_SKIP() << "clickhouse-server is not installed";
        ASSERT_TRUE(Server && Server->Ready) << "the private server did not start";
    }

    // A generated table: times in seconds with steps of 1 to 5, a Nullable column with NULLs and a
    // column with NaNs, runs of gaps, lone points between gaps, and jumps; the same rows split
    // over two local shards behind a Distributed table.
    static void LoadRows() {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> step(1, 5), percent(0, 99);
        std::normal_distribution<double> noise(0, 1);
        double t = 1700000000, a = 0, b = 100;
        std::ostringstream all, shard[2];
        all.precision(17);
        shard[0].precision(17);
        shard[1].precision(17);
        for (int i = 0; i < 30000; ++i) {
            t += step(random);
            a += noise(random);
            b += 5 * noise(random);
            if (percent(random) == 0) a += 40;
            const bool nullA = percent(random) < 3 || (i > 20000 && i < 20040), nanB = percent(random) < 2;
            Times.push_back(t);
            A.push_back(nullA ? kNaN : a);
            B.push_back(nanB ? kNaN : b);
            std::ostringstream row;
            row.precision(17);
            row << (long long)t << '\t' << (nullA ? std::string("\\N") : Text(a)) << '\t' << (nanB ? std::string("nan") : Text(b))
                << '\n';
            all << row.str();
            shard[i % 2] << row.str();
        }
        const TClickHouseClient c = Server->Client();
        const std::string columns = "(ts DateTime, a Nullable(Float64), b Float64) ENGINE = MergeTree ORDER BY ts";
        c.Query("CREATE TABLE rows " + columns);
        c.Query("INSERT INTO rows FORMAT TabSeparated\n" + all.str());
        for (int s = 0; s < 2; ++s) {
            const std::string db = "shard" + std::to_string(s + 1);
            c.Query("CREATE DATABASE " + db);
            c.Query("CREATE TABLE " + db + ".rows " + columns);
            c.Query("INSERT INTO " + db + ".rows FORMAT TabSeparated\n" + shard[s].str());
        }
        c.Query("CREATE TABLE spread (ts DateTime, a Nullable(Float64), b Float64) ENGINE = Distributed(two_local_shards, '', rows)");
        // The same rows with times of fractional seconds in a column of numbers.
        c.Query("CREATE TABLE seconds (ts Float64, a Nullable(Float64), b Float64) ENGINE = MergeTree ORDER BY ts");
        c.Query("INSERT INTO seconds SELECT toFloat64(toUInt32(ts)) + 0.375, a, b FROM rows");
        c.Query("CREATE TABLE words (ts DateTime, w String) ENGINE = MergeTree ORDER BY ts");
    }
    static std::string Text(double v) {
        std::ostringstream s;
        s.precision(17);
        s << v;
        return s.str();
    }

    static inline std::unique_ptr<test::TPrivateClickHouse> Server;
    static inline std::vector<double> Times, A, B;
};

class TPictureChart : public test::TLiveChart {
public:
    TPictureChart() : TLiveChart(420, 180) {
        SetAutoRedraw(false);
        SetGridStyle(gsNone);
    }
    std::vector<TColor> Pixels() {
        Render();
        return Shown();
    }
};

// Where two pictures differ first, for the failure message.
std::string FirstDifference(const std::vector<TColor>& a, const std::vector<TColor>& b, int width) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return "first at column " + std::to_string(int(i) % width) + ", row " + std::to_string(int(i) / width);
    return "sizes differ";
}

// The picture of the rows xs, a, b in memory against the picture of the source's points for the
// same view (x from x0 to x1), pixel for pixel; the points few.
void ExpectSamePicture(TClickHouseSource& source, const std::vector<double>& xs, const std::vector<double>& a,
                       const std::vector<double>& b, double x0, double x1) {
    TPictureChart memory, database;
    for (TPictureChart* c : {&memory, &database}) c->SetLayerRanges(1, false, x0, -150, x1, 250, false);
    memory.AddSeries(1, "a").Append(xs, a);
    memory.AddSeries(1, "b").Append(xs, b);
    const TRect area = database.ChartArea();
    const TLayerMap map = database.LayerMap(1);
    const auto points = source.Fetch({map.X, area.Left - 16, area.Right + 16, {map.Y, map.Y}});
    ASSERT_EQ(points.size(), 2u);
    for (int s = 0; s < 2; ++s) database.AddSeries(1, s ? "b" : "a").Append(points[s].X, points[s].Y);
    // At most four points a column and stretch between gaps, and a gap for each stretch.
    std::size_t gapsInView = 0;
    for (std::size_t k = 0; k < xs.size(); ++k) gapsInView += std::isnan(a[k]) && xs[k] >= std::min(x0, x1) && xs[k] <= std::max(x0, x1);
    EXPECT_LE(points[0].X.size(), 4 * std::size_t(area.Width() + 32) + 5 * gapsInView + 2);
    EXPECT_FALSE(source.LastFetchApproximate());
    const auto expected = memory.Pixels(), got = database.Pixels();
    EXPECT_TRUE(expected == got) << FirstDifference(expected, got, memory.Width());
}

// Column edges: a view of one column per two seconds whose column centres fall on whole seconds
// puts every other row on a rounding boundary; of such views, the first where the double
// arithmetic a query would use alone puts a row in another column than the chart does (its first
// second after the first row's).
double EdgeStart(const std::vector<double>& times) {
    TPictureChart probe;
    const int columns = probe.ChartArea().LastColumn() - probe.ChartArea().Left;
    const double t0 = times.front();
    for (int shift = 0; shift < 4000; ++shift) {
        const double from = 1001 + shift * 2;
        probe.SetLayerRanges(1, false, SourceTimeToX(stDateTime, t0 + from), 0, SourceTimeToX(stDateTime, t0 + from + 2.0 * columns), 1, false);
        const TRect area = probe.ChartArea();
        const TSourceView view{probe.LayerMap(1).X, area.Left, area.Right, {}};
        const TColumnBounds b = ColumnBounds(view, true, [](double r) { return SourceTimeToX(stDateTime, r); });
        for (const double t : times) {
            const int exact = view.X.Clamped(SourceTimeToX(stDateTime, t)) - area.Left;
            // Rounded after the product, as the server does it (a fused multiply-add would not).
            const volatile double product = (t - b.Origin) * b.Scale;
            if (exact >= 0 && exact < area.Right - area.Left && int(std::floor(product + b.Offset)) != exact) return from;
        }
    }
    return NAN;
}

TEST_F(ClickHouseSource, DrawsThePixelsOfAllTheRowsInMemory) {
    struct TView {
        const char* What;
        double FromSecond, ToSecond;  // offsets from the first row's time
        bool Reversed = false;
    };
    const double t0 = Times.front(), span = Times.back() - t0;
    const int columns = TPictureChart().ChartArea().LastColumn() - TPictureChart().ChartArea().Left;
    const double edgeStart = EdgeStart(Times);
    ASSERT_FALSE(std::isnan(edgeStart)) << "no view found whose rows the double arithmetic puts in other columns";
    const TView views[] = {
        {"all rows", 0, span},
        {"zoomed in to a few hundred rows", span * 0.41, span * 0.41 + 900},
        {"zoomed to single rows per column", span * 0.7, span * 0.7 + 100},
        {"rows on column edges", edgeStart, edgeStart + 2.0 * columns},
        {"the long gap", span * 0.66, span * 0.68},
        {"past the end", span * 0.9, span * 1.3},
        {"before the start", -span * 0.5, span * 0.05},
        {"beyond every row", span * 2, span * 3},
        {"reversed", 0, span * 0.3, true},
    };
    for (const std::string table : {"rows", "spread", "seconds"}) {
        TClickHouseSource source(ParseClickHouseUrl(Server->Url(table, "time=ts&values=a,b")));
        const double fraction = table == "seconds" ? 0.375 : 0;
        ASSERT_EQ(source.TimeKind(), fraction ? stSeconds : stDateTime);
        for (const auto& v : views) {
            SCOPED_TRACE(table + ": " + v.What);
            const double x0 = SourceTimeToX(stDateTime, t0 + v.FromSecond), x1 = SourceTimeToX(stDateTime, t0 + v.ToSecond);
            std::vector<double> xs;
            for (const double t : Times) xs.push_back(SourceTimeToX(stDateTime, t + fraction));
            ExpectSamePicture(source, xs, A, B, v.Reversed ? x1 : x0, v.Reversed ? x0 : x1);
        }
    }
}

// Each row counts in the column the chart draws it in: the points of a view without gaps are, per
// column of the chart's map, the first, last, lowest and highest of its rows, between the rows
// just outside (a row in the next column seldom changes a picture, but changes these points).
TEST_F(ClickHouseSource, PutsEachRowInTheChartsColumn) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-100, 100);
    std::vector<double> v;
    std::ostringstream text;
    text.precision(17);
    for (const double t : Times) {
        v.push_back(value(random));
        text << (long long)t << '\t' << v.back() << '\n';
    }
    const TClickHouseClient c = Server->Client();
    c.Query("CREATE TABLE steady (ts DateTime, v Float64) ENGINE = MergeTree ORDER BY ts");
    c.Query("INSERT INTO steady FORMAT TabSeparated\n" + text.str());
    TClickHouseSource source(ParseClickHouseUrl(Server->Url("steady", "time=ts&values=v")));
    TPictureChart chart;
    const TRect area = chart.ChartArea();
    const double from = Times.front() + EdgeStart(Times), to = from + 2.0 * (area.LastColumn() - area.Left);
    ASSERT_FALSE(std::isnan(from));
    chart.SetLayerRanges(1, false, SourceTimeToX(stDateTime, from), 0, SourceTimeToX(stDateTime, to), 1, false);
    const TSourceView view{chart.LayerMap(1).X, area.Left, area.Right, {chart.LayerMap(1).Y}};
    std::map<int, std::vector<std::size_t>> byColumn;
    std::vector<std::pair<double, double>> expected;
    std::size_t before = 0, after = Times.size();
    for (std::size_t k = 0; k < Times.size(); ++k) {
        const int column = view.X.Clamped(SourceTimeToX(stDateTime, Times[k]));
        if (column < area.Left) before = k;
        else if (column >= area.Right) after = std::min(after, k);
        else byColumn[column].push_back(k);
    }
    expected.push_back({Times[before], v[before]});
    for (const auto& [column, rows] : byColumn) {
        std::vector<std::size_t> four{rows.front(), rows.back()};
        four.push_back(*std::min_element(rows.begin(), rows.end(), [&](std::size_t x, std::size_t y) { return v[x] < v[y]; }));
        four.push_back(*std::max_element(rows.begin(), rows.end(), [&](std::size_t x, std::size_t y) { return v[x] < v[y]; }));
        std::sort(four.begin(), four.end());
        four.erase(std::unique(four.begin(), four.end()), four.end());
        for (const std::size_t k : four) expected.push_back({Times[k], v[k]});
    }
    expected.push_back({Times[after], v[after]});
    const auto points = source.Fetch(view);
    ASSERT_EQ(points.size(), 1u);
    std::vector<std::pair<double, double>> got;
    for (std::size_t k = 0; k < points[0].X.size(); ++k) got.push_back({std::round(UnixFromDateTime(points[0].X[k])), points[0].Y[k]});
    EXPECT_EQ(got, expected);
}

// Beyond as many gaps as a view carries back, a series' view is drawn approximately, and says so.
TEST_F(ClickHouseSource, AViewOfTooManyGapsSaysItIsApproximate) {
    const TClickHouseClient c = Server->Client();
    c.Query("CREATE TABLE holes (ts DateTime, a Float64, b Float64) ENGINE = MergeTree ORDER BY ts");
    c.Query("INSERT INTO holes SELECT toDateTime(1600000000 + number), if(number % 2 = 1, nan, sin(number / 1000)), cos(number / 1000) "
            "FROM numbers(450000)");
    TClickHouseSource source(ParseClickHouseUrl(Server->Url("holes", "time=ts&values=a,b")));
    for (const double rows : {450000.0, 2000.0}) {
        SCOPED_TRACE(rows);
        TPictureChart chart;
        const TRect area = chart.ChartArea();
        chart.SetLayerRanges(1, false, SourceTimeToX(stDateTime, 1600000000), 0, SourceTimeToX(stDateTime, 1600000000 + rows), 1, false);
        const auto points = source.Fetch({chart.LayerMap(1).X, area.Left, area.Right, {}});
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[0].Approximate, rows > 2000);
        EXPECT_FALSE(points[1].Approximate);
    }
}

// A figure is laid out anew, at its own width: from a source it draws the points of its own chart
// area, read as it is saved, and the window keeps its own points afterwards.
TEST_F(ClickHouseSource, AFigureDrawsThePixelsOfAllTheRowsInMemory) {
    const TClickHouseClient c = Server->Client();
    c.Query("CREATE TABLE passing AS rows");
    c.Query("INSERT INTO passing SELECT * FROM rows");
    auto source = std::make_shared<TClickHouseSource>(ParseClickHouseUrl(Server->Url("passing", "time=ts&values=a,b")));
    std::vector<double> xs;
    for (const double t : Times) xs.push_back(SourceTimeToX(stDateTime, t));
    const double first = xs.front(), span = xs.back() - xs.front();
    const std::string memoryFigure = ::testing::TempDir() + "figure_memory", databaseFigure = ::testing::TempDir() + "figure_database";
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct TView {
        const char* What;
        double From, To;
    };
    for (const TView v : {TView{"all rows", -0.01, 1.01}, TView{"zoomed in", 0.3, 0.42}, TView{"reversed", 0.42, 0.3}}) {
        SCOPED_TRACE(v.What);
        TPictureChart memory, database;
        for (TPictureChart* chart : {&memory, &database})
            chart->SetLayerRanges(1, false, first + v.From * span, -150, first + v.To * span, 250, false);
        memory.AddSeries(1, "a").Append(xs, A);
        memory.AddSeries(1, "b").Append(xs, B);
        TSourceFeed feed(database, {&database.AddSeries(1, "a"), &database.AddSeries(1, "b")}, source, {});
        feed.Request();
        while (feed.Loading())
            if (!feed.Flush()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::size_t windowPoints = database.Series(0).Count();
        // Pixels, and pages and pictures at another resolution, which keep fractions and fold a
        // line in finer columns.
        for (const TExportOptions figure : {TExportOptions{efPng, 613, 0, 0}, TExportOptions{efSvg, 613, 0, 0},
                                            TExportOptions{efPng, 0, 0, 150}}) {
            if (figure.Format == efSvg && !VectorFormatAvailable(vfSvg)) continue;
            if (figure.Ppi != 0 && !VectorFormatAvailable(vfPdf)) continue;
            SCOPED_TRACE(figure.Format == efSvg ? "svg" : figure.Ppi ? "png at 150 ppi" : "png");
            memory.SaveImage(memoryFigure, figure);
            database.SaveImage(databaseFigure, figure);
            EXPECT_TRUE(bytes(memoryFigure) == bytes(databaseFigure));
            EXPECT_EQ(database.Series(0).Count(), windowPoints);
        }
    }
    // A server that fails the figure's query fails the save with its reason.
    TPictureChart chart;
    TSourceFeed feed(chart, {&chart.AddSeries(1, "a")}, source, {});
    c.Query("DROP TABLE passing");
    try {
        chart.SaveImage(databaseFigure, {efPng, 613, 0, 0});
        ADD_FAILURE() << "saved";
    } catch (const EZelvoPlotvaneError& e) {
        EXPECT_NE(std::string(e.what()).find("ClickHouse at 127.0.0.1:" + std::to_string(Server->HttpPort) + ": Table default.passing doesn't exist"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(ClickHouseSource, ASummaryDrawsThePixelsOfAllTheRowsToo) {
    // Rows without gaps, one a second, in a summary of blocks of ten: many blocks a column.
    std::vector<double> xs, a, b;
    std::ostringstream text;
    text.precision(17);
    double v = 0;
    for (int i = 0; i < 200000; ++i) {
        const double t = 1600000000 + i;
        v += std::sin(i * 0.001) + (i % 7 == 0 ? 3 : -0.5);
        xs.push_back(SourceTimeToX(stDateTime, t));
        a.push_back(v / 100);
        b.push_back(std::fmod(v, 90));
        text << (long long)t << '\t' << a.back() << '\t' << b.back() << '\n';
    }
    const TClickHouseClient c = Server->Client();
    c.Query("CREATE TABLE smooth (ts DateTime, a Float64, b Float64) ENGINE = MergeTree ORDER BY ts");
    c.Query("INSERT INTO smooth FORMAT TabSeparated\n" + text.str());
    TClickHouseSource source(ParseClickHouseUrl(Server->Url("smooth", "time=ts&values=a,b")));
    EXPECT_FALSE(source.HasSummary());
    source.Prepare(10);
    ASSERT_TRUE(source.HasSummary());
    struct TView {
        double From, To;
        bool Summarized;
    };
    auto expectViews = [&](TClickHouseSource& source) {
        const double t0 = xs.front(), span = xs.back() - xs.front();
        for (const TView view : {TView{0, 1, true}, TView{0.213, 0.8, true}, TView{-0.2, 0.5, true}, TView{0.5, 0.51, false}}) {
            SCOPED_TRACE(view.From);
            ExpectSamePicture(source, xs, a, b, t0 + view.From * span, t0 + view.To * span);
            EXPECT_EQ(source.LastFetchSummarized(), view.Summarized);
        }
    };
    expectViews(source);
    // Rows inserted since reach the summary through its materialized views: a zigzag before the
    // first block (blocks round down there, or rows land in the block after theirs), a peak
    // among the blocks and rows after the last.
    {
        SCOPED_TRACE("rows inserted after the summary");
        std::vector<double> at{77777.5, 250000, 251234};
        for (int k = 1; k <= 500; ++k) at.push_back(-7.0 * k);
        // In small inserts, as a live feed writes them: each adds rows of the blocks it touches.
        std::vector<std::string> inserts(1);
        for (const double when : at) {
            if (inserts.back().size() > 2000) inserts.emplace_back();
            std::ostringstream more;
            more.precision(17);
            const double t = 1600000000 + std::floor(when);
            const double value = when < 0 ? (int(when) % 2 ? -40 : 20) : 60;
            const auto i = std::lower_bound(xs.begin(), xs.end(), SourceTimeToX(stDateTime, t)) - xs.begin();
            xs.insert(xs.begin() + i, SourceTimeToX(stDateTime, t));
            a.insert(a.begin() + i, value / 10);
            b.insert(b.begin() + i, value);
            more << (long long)t << '\t' << value / 10 << '\t' << value << '\n';
            inserts.back() += more.str();
        }
        for (const auto& rows : inserts) c.Query("INSERT INTO smooth FORMAT TabSeparated\n" + rows);
        TClickHouseSource again(ParseClickHouseUrl(Server->Url("smooth", "time=ts&values=a,b")));
        ASSERT_TRUE(again.HasSummary());
        expectViews(again);
        // Once the server merges the packed rows' parts, a block is one row (a mark of its index)
        // again, and views draw the same.
        c.Query("OPTIMIZE TABLE smooth_pv_rows FINAL");
        EXPECT_EQ(c.Query("SELECT count() - uniqExact(pv_bucket) FROM smooth_pv_rows"), "0\n");
        expectViews(again);
    }
    // A summary of other value columns, or of the same in another order, has the same sums, and
    // its columns are another series': not used, and it says so.
    for (const char* values : {"b", "b,a"}) {
        TClickHouseSource other(ParseClickHouseUrl(Server->Url("smooth", std::string("time=ts&values=") + values)));
        EXPECT_FALSE(other.HasSummary()) << values;
        EXPECT_EQ(other.SummaryNote(),
                  "summary not used (other columns or an older version): prepare it again");
    }
    // The extent read from the summary is the one a scan of the table gives, also where the first
    // and last rows have no number at all.
    c.Query("INSERT INTO smooth VALUES (1599990000, nan, nan), (1600400000, nan, nan)");
    TClickHouseSource summarized(ParseClickHouseUrl(Server->Url("smooth", "time=ts&values=a,b")));
    ASSERT_TRUE(summarized.HasSummary());
    const TSourceExtent fromSummary = summarized.Extent();
    // Rows the materialized views did not see (the summary's rows emptied): not used.
    c.Query("TRUNCATE TABLE smooth_pv_rows");
    TClickHouseSource scanned(ParseClickHouseUrl(Server->Url("smooth", "time=ts&values=a,b")));
    EXPECT_FALSE(scanned.HasSummary());
    EXPECT_EQ(summarized.SummaryNote(), "");
    EXPECT_EQ(scanned.SummaryNote(),
              "summary not used (its rows differ from the table's): prepare it again");
    const TSourceExtent fromRows = scanned.Extent();
    EXPECT_EQ(fromSummary.Rows, fromRows.Rows);
    EXPECT_EQ(fromSummary.XMin, fromRows.XMin);
    EXPECT_EQ(fromSummary.XMax, fromRows.XMax);
    EXPECT_EQ(fromSummary.YMin, fromRows.YMin);
    EXPECT_EQ(fromSummary.YMax, fromRows.YMax);
    EXPECT_EQ(fromRows.XMin, SourceTimeToX(stDateTime, 1599990000));
}

TEST_F(ClickHouseSource, ReadsTheExtentAndTheNearestRow) {
    TClickHouseSource source(ParseClickHouseUrl(Server->Url("rows", "time=ts&values=a,b&where=b > 90")));
    const TSourceExtent e = source.Extent();
    double bMin = INFINITY;
    std::size_t rows = 0;
    for (std::size_t i = 0; i < B.size(); ++i)
        if (B[i] > 90) {
            ++rows;
            bMin = std::min(bMin, B[i]);
        }
    EXPECT_EQ(e.Rows, rows);
    EXPECT_EQ(e.YMin[1], bMin);
    // The span alone (a fresh source's, as a viewer opens it) is the extent's.
    const TSourceExtent span = TClickHouseSource(ParseClickHouseUrl(Server->Url("rows", "time=ts&values=a,b&where=b > 90"))).Span();
    EXPECT_EQ(std::tuple(span.Rows, span.XMin, span.XMax), std::tuple(e.Rows, e.XMin, e.XMax));
    // Halfway between two rows the later one is the nearest, as in memory.
    const std::size_t i = 12345;
    for (std::size_t k = i; k < i + 50; ++k)
        if (B[k] > 90 && B[k + 1] > 90 && Times[k + 1] - Times[k] == 2) {
            const auto n = source.Nearest(1, SourceTimeToX(stDateTime, Times[k] + 1));
            ASSERT_TRUE(n);
            EXPECT_EQ(n->X, SourceTimeToX(stDateTime, Times[k + 1]));
            EXPECT_EQ(n->Y, B[k + 1]);
            break;
        }
}

TEST_F(ClickHouseSource, ErrorsSayWhatAndWhere) {
    const std::string where = "ClickHouse at 127.0.0.1:" + std::to_string(Server->HttpPort);
    auto message = [&](const std::string& url, const std::string& password = "") -> std::string {
        try {
            TClickHouseUrl u = ParseClickHouseUrl(url);
            u.Server.Password = password;
            TClickHouseSource source(u);
            return "opened";
        } catch (const Exception& e) {
            return e.what();
        }
    };
    EXPECT_EQ(message(Server->Url("nowhere", "time=ts&values=a")),
              where + ": Table default.nowhere doesn't exist.");
    EXPECT_EQ(message(Server->Url("rows", "time=ts&values=c")), where + ": table default.rows has no column \"c\"");
    EXPECT_EQ(message(Server->Url("words", "time=ts&values=w")), "table default.words: column \"w\" is String, not a number");
    EXPECT_EQ(message(Server->Url("rows", "time=a&values=b")), "table default.rows: the time column \"a\" may be NULL (Float64)");
    const std::string login = "clickhouse://reader@127.0.0.1:" + std::to_string(Server->HttpPort) + "/default.rows?time=ts&values=a";
    EXPECT_EQ(message(login, "wrong"), where + ": login of user \"reader\" refused");
    EXPECT_EQ(message(login, test::TPrivateClickHouse::kPassword), "opened");
    // A line break in the login would start a header of its own (here, a second user name).
    const std::string injected = "clickhouse://x%0D%0AX-ClickHouse-User%3A%20default@127.0.0.1:" + std::to_string(Server->HttpPort) +
                                 "/default.rows?time=ts&values=a";
    EXPECT_EQ(message(injected), where + ": the user name or password holds a control character");
    EXPECT_EQ(message(login, "pw\nX-ClickHouse-User: default"), where + ": the user name or password holds a control character");
    EXPECT_EQ(message("clickhouse://reader:pw@127.0.0.1/default.rows?time=ts&values=a"),
              "a password does not belong in the address: set CLICKHOUSE_PASSWORD or CLICKHOUSE_PASSWORD_FILE");
    EXPECT_EQ(message(Server->Url("rows", "time=ts&values=a&where=a = 1) OR (1 = 1")),
              "where: at character 6: expected AND, OR or the end");
    // No server on a port: the connection's own reason.
    test::TPrivateClickHouse* s = Server.get();
    const std::string closed = "clickhouse://127.0.0.1:" + std::to_string(s->TcpPort + 0) + "/default.rows?time=ts&values=a";
    EXPECT_NE(message(closed).find("ClickHouse at 127.0.0.1:" + std::to_string(s->TcpPort)), std::string::npos);
    // A query past its time: a timeout, and the server told to stop it.
    TClickHouseClient slow(Server->Server(), 0.3);
    try {
        slow.Query("SELECT sleep(2)");
        ADD_FAILURE() << "no timeout";
    } catch (const EClickHouseError& e) {
        EXPECT_EQ(e.Kind, EClickHouseError::ckTimeout);
        EXPECT_EQ(std::string(e.what()), where + ": no answer within 0.3 s");
    }
}

}  // namespace
}  // namespace plotvane
