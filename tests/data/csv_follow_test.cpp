#include "data/csv_follow.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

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

// A file that grows, shrinks and is replaced under its name.
TEST(FileTail, GrowsTruncatedReplaced) {
    const auto dir = std::filesystem::temp_directory_path() / ("plotvane_tail_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "log.csv").string();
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
    std::filesystem::rename(path, (dir / "log.csv.1").string());  // rotated
    std::ofstream(path) << "t,v\n9,9\n";
    EXPECT_EQ(tail.Poll(bytes), TFileTail::tcRestarted);
    EXPECT_EQ(bytes, "t,v\n9,9\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace plotvane
