#include "data/csv_follow.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <numeric>

#include "tests/support/temp_folder.h"

namespace plotvane {
namespace {

std::vector<double> Values(const TCsvData& d, std::size_t column) { return d.Series.at(column).Values; }

// Text arriving in pieces, cut anywhere: rows come once their line has ended, read alike, in the
// time format the first rows chose.
TEST(CsvStream, RowsComeWhenTheirLinesEnd) {
    struct Case { const char* name; std::vector<std::string> pieces; std::vector<std::size_t> rowsAfter; };
    const Case cases[] = {
        {"header, then rows in halves", {"year,v", "\n17", "00,5\n1701,", "6\n1702,7\n"}, {0, 0, 1, 3}},
        {"no header", {"2026-12-12 10:00,1\n2026-", "12-12 11:00,2\n"}, {1, 2}},
        {"comments first", {"# a logger\n", "t;v\n", "0.5;1\n"}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCsvStream s("live.csv", {});
        std::size_t rows = 0;
        for (std::size_t k = 0; k < c.pieces.size(); ++k) {
            rows += s.Add(c.pieces[k]).Times.size();
            EXPECT_EQ(rows, c.rowsAfter[k]) << "after piece " << k;
        }
        EXPECT_TRUE(s.Started());
        EXPECT_EQ(s.Problem(), "");
    }
    // Years stay years in later pieces, where "1702" alone would be a plain number.
    TCsvStream s("live.csv", {});
    const TCsvData first = s.Add("year,v\n1700,5\n");
    ASSERT_TRUE(first.DateTimes);
    const TCsvData more = s.Add("1702,7\n");
    ASSERT_EQ(more.Times.size(), 1u);
    EXPECT_NEAR(more.Times[0], first.Times[0] + 730, 1e-9);  // two years on, neither of them leap
    EXPECT_EQ(Values(more, 0), std::vector<double>{7});
}

// A later line that does not read is left out and said; the rows beside it come; a short row has
// gaps, and every column stays, even when a piece holds gaps only.
TEST(CsvStream, BadLaterLinesAreLeftOut) {
    TCsvStream s("live.csv", {});
    ASSERT_EQ(s.Add("t,a,b\n1,1,2\n").Times.size(), 1u);
    const TCsvData d = s.Add("2,3,4\n3,x,5\n4,6\n5,,\n");
    EXPECT_EQ(d.Times, (std::vector<double>{2, 4, 5}));
    ASSERT_EQ(d.Series.size(), 2u);
    EXPECT_EQ(Values(d, 0)[1], 6);
    EXPECT_TRUE(std::isnan(Values(d, 1)[1]));
    EXPECT_TRUE(std::isnan(Values(d, 0)[2]));
    EXPECT_EQ(s.Problem(), "live.csv:4: column 2: \"x\" is not a number (the line is left out)");
    // The first rows' errors are the file's: raised.
    TCsvStream bad("bad.csv", {});
    EXPECT_THROW(bad.Add("t,a\nx,1\n"), ECsvError);
}

// The rows of a text given in the pieces between `cuts`, and the rows ParseCsv reads from it whole
// in the separator and time format the first rows chose, as comparable text: one line a row.
std::string StreamRows(const std::string& text, const std::vector<std::size_t>& cuts, TCsvStream& s) {
    TCsvData all;
    std::size_t at = 0;
    auto add = [&](std::size_t to) {
        TCsvData d = s.Add(std::string_view(text).substr(at, to - at));
        at = to;
        if (d.Times.empty()) return;
        if (all.Series.empty())
            for (const TCsvSeries& c : d.Series) all.Series.push_back({c.Name, {}, c.Text});  // the first rows tell text
        ASSERT_EQ(d.Series.size(), all.Series.size());
        all.Times.insert(all.Times.end(), d.Times.begin(), d.Times.end());
        for (std::size_t c = 0; c < d.Series.size(); ++c)
            if (!all.Series[c].Text) all.Series[c].Values.insert(all.Series[c].Values.end(), d.Series[c].Values.begin(), d.Series[c].Values.end());
    };
    for (std::size_t cut : cuts) add(cut);
    add(text.size());
    // Each piece's rows come sorted by time; the whole text's are sorted at once.
    std::vector<std::size_t> order(all.Times.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return all.Times[a] < all.Times[b]; });
    std::string out;
    for (std::size_t i : order) {
        out += std::to_string(all.Times[i]);
        for (const TCsvSeries& c : all.Series)
            if (!c.Text) out += " " + std::to_string(c.Values[i]);
        out += "\n";
    }
    return out;
}

std::string WholeRows(const std::string& text, const TCsvStream& s, const TCsvData& first) {
    TCsvOptions options;
    options.Time = first.TimeFormat;
    options.Separator = first.Separator;
    options.TimeColumn = first.MoreOptions.TimeColumn;
    options.Wide = true;  // a followed text is read as columns
    const TCsvData d = ParseCsv(text, "live.csv", 1, options);
    std::string out;
    for (std::size_t i = 0; i < d.Times.size(); ++i) {
        out += std::to_string(d.Times[i]);
        for (const TCsvSeries& c : d.Series)
            if (!c.Text) out += " " + std::to_string(c.Values[i]);
        out += "\n";
    }
    EXPECT_EQ(s.Problem(), "");
    return out;
}

// Any split of the same bytes gives the rows of the whole text: line ends of every kind cut
// anywhere, quoted line breaks, comments, a byte-order mark, and a separator that a later piece
// alone would take for another.
TEST(CsvStream, AnySplitGivesTheRowsOfTheWholeText) {
    const struct {
        const char* Text;
        const char* Time = "";  // --time
    } cases[] = {
        {"t,v\r0,1\r\n2,3\r\n4,5\r\n"},                    // a lone CR before the first LF
        {"t,v\r1,2\r3,4\r5,6\r"},                          // CR alone
        {"t,v\r\n1,2\r\n\r\n3,4\r\n"},                     // CRLF, a blank line
        {"\"t\nime\",\"v\r\n\"\n1,2\n3,4\n5,6\n"},         // quoted line breaks in the header
        {"t;a,b\n1;2\n6,5\n3,4;5\n"},                      // ';' with decimal commas, a line that alone splits at ','
        {"# a logger\nt,v\n# sampled\n1,2\n\n#x\n3,4\n"},  // comments
        {"t,v\n1,\"2\"\n \"3\" ,\"4\"\n5,\"\"\n"},         // quoted cells, an empty one
        {"\xEF\xBB\xBFt,v\n1,2\n3,4\n"},                   // a byte-order mark
        {"1,2\n3,4\n5,6\n"},                               // no header
        {"t,v,\n1,2,\n3,4,\n"},                            // an empty last column
        {"year,v\n1700,5\n1701,6\n1600,7\n"},              // years, a row out of order
        {"year,month,v\n2020,1,5\n2020,2,6\n"},            // two time columns
        {"t\tv\tw\n1\t\t3\n2\t4\n"},                       // tabs, a gap, a short row
        {"t,v\n23:00,1\n23:30,2\n00:10,3\n01:00,4\n00:00,5\n", "%H:%M"},  // times of day past midnight, twice
        {"v,when,note\n1,2020/01/01 01:00,a\n2,2020/01/01 00:00,b\n"},  // the time second, a column of text
        {"2020,x,v\n203,1,5\n200,1,6\n"},  // a header that names the time column with a number
        {"year,month\n2020,1,5\n2020,2,6\n2021,3,7\n"},  // two time columns, the values beyond the header
        {"a,b\nx,,2,62\nx,,3,63\nx,,1,\n"},  // the time beyond the header, a column of text, one of gaps
        {"h,,2\nx,y,,2,,62\nx,,,3,,63\n"},  // the same, behind a header of a number
        {"Date\tTime\tv\n01/06/93\t0000\t1\t5\n17/08/93\t0930\t2\n"},  // a date and its time, a cell beyond the header
    };
    for (const auto& c : cases) {
        const std::string text = c.Text;
        SCOPED_TRACE(testing::PrintToString(text));
        TCsvOptions options;
        options.Time = c.Time;
        TCsvStream whole("live.csv", options);
        const TCsvData first = whole.Add(text);
        ASSERT_FALSE(first.Times.empty());
        const std::string expected = WholeRows(text, whole, first);
        for (std::size_t i = 0; i <= text.size(); ++i)
            for (std::size_t j = i; j <= text.size(); ++j) {
                TCsvStream s("live.csv", options);
                ASSERT_EQ(StreamRows(text, {i, j}, s), expected) << "cut at " << i << " and " << j;
                ASSERT_EQ(s.Problem(), "");
            }
    }
}

// A restarted text (a rotated log) goes to the series by its header's names, in the first
// rows' format; a first row that does not read is left out with a note, and the rows after it come.
TEST(CsvStream, ATextStartedAgainIsMatchedByName) {
    TCsvStream s("live.csv", {});
    ASSERT_EQ(s.Add("t,a,b\n1,1,2\n").Times.size(), 1u);
    s.Restart();
    TCsvData d = s.Add("t,b,a\n2,20,10\nx,1,1\n3,30,");
    EXPECT_EQ(d.Times, std::vector<double>{2});
    EXPECT_EQ(Values(d, 0), std::vector<double>{10});
    EXPECT_EQ(Values(d, 1), std::vector<double>{20});
    EXPECT_EQ(s.Problem(), "live.csv:3: column 1: \"x\" is not a number (the line is left out)");
    d = s.Add("30\n");
    EXPECT_EQ(Values(d, 0), std::vector<double>{30});
    // A new column is said; a series the new text lacks gets gaps.
    s.Restart();
    d = s.Add("t,c,a\n4,7,40\n");
    ASSERT_EQ(d.Series.size(), 2u);
    EXPECT_EQ(Values(d, 0), std::vector<double>{40});
    EXPECT_TRUE(std::isnan(Values(d, 1)[0]));
    EXPECT_EQ(s.Problem(), "live.csv:1: started again with columns not shown before: \"c\"");
    // Its first row bad: left out, the next rows come.
    s.Restart();
    d = s.Add("t,a,b\nx,1,2\n5,50,60\n");
    EXPECT_EQ(d.Times, std::vector<double>{5});
    EXPECT_EQ(s.Problem(), "live.csv:2: column 1: \"x\" is not a number (the line is left out)");
}

// The same byte caps as the file reader: a record longer than the cap is left out with a note and
// the reader goes on at the next line end; comments before the first row are not kept; bytes
// before the first row beyond the cap are refused.
TEST(CsvStream, BytesAreCapped) {
    TCsvStream s("live.csv", {}, 64);
    for (int k = 0; k < 100; ++k) EXPECT_TRUE(s.Add("# no rows yet\n").Times.empty());
    ASSERT_EQ(s.Add("t,v\n1,1\n").Times.size(), 1u);
    for (int k = 0; k < 10; ++k) EXPECT_TRUE(s.Add("2,222222222222222222222222222222").Times.empty());
    EXPECT_EQ(s.Problem(), "live.csv:103: a line of more than 64 bytes (the line is left out)");
    TCsvData d = s.Add("2222\n3,3\n");
    EXPECT_EQ(d.Times, std::vector<double>{3});
    TCsvStream zeros("zero", {}, 64);
    EXPECT_TRUE(zeros.Add(std::string(60, '\0')).Times.empty());
    EXPECT_THROW(zeros.Add(std::string(60, '\0')), ECsvError);
}

// A file that grows, shrinks and is replaced under its name.
TEST(FileTail, GrowsTruncatedReplaced) {
    const test::TTempFolder dir("plotvane_tail");
    const std::string path = dir / "log.csv";
    TFileTail tail(path);
    std::string bytes;
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcNone);  // not there yet
    std::ofstream(path) << "t,v\n1,1\n";
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcMore);
    EXPECT_EQ(bytes, "t,v\n1,1\n");
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcNone);
    std::ofstream(path, std::ios::app) << "2,2\n";
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcMore);
    EXPECT_EQ(bytes, "2,2\n");
    std::ofstream(path, std::ios::trunc) << "t,v\n";  // truncated
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcRestarted);
    EXPECT_EQ(bytes, "t,v\n");
    std::filesystem::rename(path, dir / "log.csv.1");  // rotated
    std::ofstream(path) << "t,v\n9,9\n";
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcRestarted);
    EXPECT_EQ(bytes, "t,v\n9,9\n");
}

// A file whose bytes already read change is read again from its start: truncated and written
// longer between two polls, or rewritten at the same size. A rotated file is read to its end
// before the new one.
TEST(FileTail, ReadAgainWhenTheBytesReadChange) {
    const test::TTempFolder dir("plotvane_tail2");
    const std::string path = dir / "log.csv";
    TFileTail tail(path);
    std::string bytes;
    std::ofstream(path) << "t,v\n1,1\n2,2\n";
    ASSERT_EQ(tail.Poll(bytes), TFileTail::tcMore);
    std::ofstream(path, std::ios::trunc) << "t,v\n5,5\n6,6\n7,7\n";
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcRestarted);
    EXPECT_EQ(bytes, "t,v\n5,5\n6,6\n7,7\n");
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcNone);
    std::ofstream(path, std::ios::trunc) << "t,v\n5,5\n6,6\n8,8\n";
    // The clock of file times may not have moved within the test: as a later write would.
    const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 5, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcRestarted);
    EXPECT_EQ(bytes, "t,v\n5,5\n6,6\n8,8\n");
    // Rotated while its writer still adds a row to it.
    std::ofstream old(path, std::ios::app);
    std::filesystem::rename(path, dir / "log.csv.1");
    std::ofstream(path) << "t,v\n10,10\n";
    old << "9,9\n" << std::flush;
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcMore);
    EXPECT_EQ(bytes, "9,9\n");
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcRestarted);
    EXPECT_EQ(bytes, "t,v\n10,10\n");
}

// A FIFO under the name is read as a stream, and opening it does not wait for a writer; a name
// that cannot be read says why.
TEST(FileTail, AFifoIsReadAsItDelivers) {
    const test::TTempFolder dir("plotvane_tail3");
    const std::string path = dir / "pipe";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    TFileTail tail(path);
    std::string bytes;
    auto first = std::async(std::launch::async, [&] { return tail.Poll(bytes); });
    if (first.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ::close(::open(path.c_str(), O_WRONLY));  // lets the open go on
        first.wait();
        FAIL() << "the poll waited for a writer";
    }
    EXPECT_EQ(first.get(), TFileTail::tcNone);
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "t,v\n1,1\n", 8), 8);
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcMore);
    EXPECT_EQ(bytes, "t,v\n1,1\n");
    ASSERT_EQ(::write(writer, "2,2\n", 4), 4);
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcMore);
    EXPECT_EQ(bytes, "2,2\n");
    ::close(writer);
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcNone);

    TFileTail folder(dir.Path.string());
    try {
        folder.Poll(bytes);
        ADD_FAILURE() << "a folder was taken for a file";
    } catch (const ECsvError& e) {
        EXPECT_EQ(std::string(e.what()), dir.Path.string() + ": cannot read: Is a directory");
    }
}

}  // namespace
}  // namespace plotvane
