#include "data/csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/dates.h"

namespace plotvane {
namespace {

// Values as text, gaps as "-", so that a failure shows the whole column.
std::string Show(const std::vector<double>& v) {
    std::string s;
    for (double x : v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.10g", x);
        s += (s.empty() ? "" : " ") + (std::isnan(x) ? std::string("-") : std::string(buf));
    }
    return s;
}

std::string Names(const TCsvData& d) {
    std::string s = d.TimeName;
    for (const auto& series : d.Series) s += "|" + series.Name;
    return s;
}

std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

TEST(Csv, ReadsTheFormatsUsersHave) {
    struct Case {
        const char* name;
        std::string text;
        char separator;
        std::string names, times;
        std::vector<std::string> series;
    };
    const Case cases[] = {
        {"header, comma, LF, numeric times", "t,a,b\n1,10,20\n2,11,21\n", ',', "t|a|b", "1 2", {"10 11", "20 21"}},
        {"no header, semicolon, CRLF", "0.5;1e3;-2\r\n1.5;+4;.25\r\n", ';', "time|column 2|column 3", "0.5 1.5",
         {"1000 4", "-2 0.25"}},
        {"tab, empty cells are gaps", "time\tx\ty\n1\t\t5\n2\t3\t\n3\t4\t6\n", '\t', "time|x|y", "1 2 3",
         {"- 3 4", "5 - 6"}},
        {"quotes hold separators, doubled quotes, line breaks", "\"t\",\"a, \"\"b\"\"\",\"c\nd\"\n1,\"2\", 3 \n",
         ',', "t|a, \"b\"|c\nd", "1", {"2", "3"}},
        {"unsorted rows sort by time, equal times keep file order", "t,v\n3,30\n1,10\n2,20\n1,11\n", ',', "t|v",
         "1 1 2 3", {"10 11 20 30"}},
        {"short rows are gaps, empty extra cells are ignored", "t,a,b\n1,2\n2,3,4,,\n3\n", ',', "t|a|b", "1 2 3",
         {"2 3 -", "- 4 -"}},
        {"decimal comma beside a semicolon", "t;v\n1;2,5\n2;-0,125\n", ';', "t|v", "1 2", {"2.5 -0.125"}},
        {"BOM, blank lines, lone CR, NA and nan", "\xEF\xBB\xBFt,v\r\r\n1,NA\r  \r2,nan\r3,1\r", ',', "t|v",
         "1 2 3", {"- - 1"}},
        {"header names from the first line, counts checked on the second", "t;a,b\n1;2,5\n", ';', "t|a,b", "1",
         {"2.5"}},
        {"a separator ending every line is no column", "time,a,\n1,2,\n2,,\n", ',', "time|a", "1 2", {"2 -"}},
        {"nor without a header", "1;2;;\n2;3;;\n", ';', "time|column 2", "1 2", {"2 3"}},
        {"an unnamed last column with values is one", "1,2,\n2,3,4\n", ',', "time|column 2|column 3", "1 2",
         {"2 3", "- 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TCsvData d = ParseCsv(c.text, "data.csv");
        EXPECT_EQ(d.Separator, c.separator);
        EXPECT_EQ(Names(d), c.names);
        EXPECT_FALSE(d.DateTimes);
        EXPECT_EQ(Show(d.Times), c.times);
        ASSERT_EQ(d.Series.size(), c.series.size());
        for (std::size_t k = 0; k < c.series.size(); ++k) EXPECT_EQ(Show(d.Series[k].Values), c.series[k]);
    }
}

TEST(Csv, DateTimeColumn) {
    const TCsvData d = ParseCsv(
        "when,v\n2026-12-12 14:03:05,1\n2026-12-12T14:03:05.250,2\n2026-12-12T14:03,3\n2026-12-11,4\n", "d.csv");
    EXPECT_TRUE(d.DateTimes);
    ASSERT_EQ(d.Times.size(), 4u);
    EXPECT_DOUBLE_EQ(d.Times[0], At(2026, 12, 11));
    EXPECT_DOUBLE_EQ(d.Times[1], At(2026, 12, 12, 14, 3));
    EXPECT_DOUBLE_EQ(d.Times[2], At(2026, 12, 12, 14, 3, 5));
    EXPECT_DOUBLE_EQ(d.Times[3], At(2026, 12, 12, 14, 3, 5, 250));
    EXPECT_EQ(Show(d.Series[0].Values), "4 3 1 2");
}

TEST(Csv, IsoDateTimes) {
    struct Case { const char* text; bool ok; double days; };
    const Case cases[] = {
        {"1899-12-30", true, 0},
        {"1900-01-01", true, 2},
        {"0001-01-01", true, -693593},
        {"2000-02-29 12:00", true, At(2000, 2, 29, 12)},
        {"2026-12-12T14:03:05Z", true, At(2026, 12, 12, 14, 3, 5)},
        {"2026-12-12T14:03:05,5", true, At(2026, 12, 12, 14, 3, 5, 500)},
        {"2026-12-12T14:03:05+01:30", true, At(2026, 12, 12, 12, 33, 5)},
        {"2026-12-12T00:30-0100", true, At(2026, 12, 12, 1, 30)},
        {" 2026-12-12 ", true, At(2026, 12, 12)},
        {"2026-02-29", false, 0},
        {"2026-13-01", false, 0},
        {"0000-01-01", false, 0},
        {"2026-12-12 24:00", false, 0},
        {"2026-12-12 23:60", false, 0},
        {"2016-12-31T23:59:60Z", true, At(2017, 1, 1)},
        {"2017-01-01T00:59:60.5+01:00", true, At(2017, 1, 1)},
        {"2016-12-31T23:59:61Z", false, 0},
        {"2026-12-12T14", false, 0},
        {"2026-12-12T14:03:05.", false, 0},
        {"2026-12-12x", false, 0},
        {"2026-12-12 14:03+25:00", false, 0},
        {"12/12/2026", false, 0},
        {"2026-1-1", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -1;
        EXPECT_EQ(ParseIsoDateTime(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_NEAR(v, c.days, 1e-9);
        }
    }
}

// A leap second is read as the last instant of its minute: it sorts after the second before it
// and before the next minute.
TEST(Csv, LeapSecond) {
    const TCsvData d = ParseCsv(
        "t,v\n2017-01-01 00:00:00,3\n2016-12-31 23:59:60.5,2\n2016-12-31 23:59:59.999,1\n", "leap.csv");
    EXPECT_EQ(Show(d.Series.at(0).Values), "1 2 3");
    ASSERT_EQ(d.Times.size(), 3u);
    EXPECT_LT(d.Times[0], d.Times[1]);
    EXPECT_LT(d.Times[1], d.Times[2]);
}

TEST(Csv, BadFilesNameTheLineAndColumn) {
    struct Case { std::string text, message; std::int64_t firstLine = 1; };
    const Case cases[] = {
        {"t,a,b\n1,2,3\n2,4,abc\n", "data.csv:3: column 3: \"abc\" is not a number"},
        {"t,a\n2026-12-12,1\n2026-12-13x,2\n", "data.csv:3: column 1: \"2026-12-13x\" is not a date/time"},
        {"t,a\n1,1\n2026-12-13,2\n", "data.csv:3: column 1: \"2026-12-13\" is not a number"},
        {"t,a\nyesterday,1\n", "data.csv:2: column 1: \"yesterday\" is neither a date/time nor a number"},
        {"t,a\n1,1\n,2\n", "data.csv:3: column 1: \"\" is not a number"},
        {"t,a\n", "data.csv: no data rows"},
        {"t,a,b\n1,,NA\n2\n3,nan,\n", "data.csv: no values to show: every cell after the time is empty or NA"},
        {"t,\n1,\n", "data.csv: no values to show: every cell after the time is empty or NA"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "2026-01-01,1\n2026-01-02,2\n",
         "data.csv:1: column 1: a second byte-order mark before \"2026-01-01\""},
        {"t" + Repeat(",a", 10'000) + "\n1,2\n",
         "data.csv:1: column 10001: more than 10000 columns: more than a chart can show"},
        {"t,a\n1" + Repeat(",", 10'000) + "\n",
         "data.csv:2: column 10001: more than 10000 columns: more than a chart can show"},
        // Short rows fill their columns with gaps, which take room too.
        {"t" + Repeat(",a", 9'999) + "\n" + Repeat("1\n", 1'001),
         "data.csv:1002: more than 10000000 cells: too large to show"},
        {"", "data.csv: no data rows"},
        {"\n\n", "data.csv: no data rows"},
        {"values\n1\n", "data.csv:1: the header names no time column and data column: expected at least two cells "
                        "separated by a comma, semicolon or tab"},
        {"t,a\n1,2,3\n", "data.csv:2: column 3: \"3\" is beyond the 2 columns of the header"},
        {"1,2\n2,3,4\n", "data.csv:2: column 3: \"4\" is beyond the 2 columns of the first row"},
        {"t,a\n1,\"2\n", "data.csv:2: column 2: the quote is not closed"},
        {"t,a\n1,\"2\"x\n", "data.csv:2: column 2: text after the closing quote"},
        {"t,a\n1,1e999\n", "data.csv:2: column 2: \"1e999\" is out of range"},
        {"t,a\n1,-inf\n", "data.csv:2: column 2: \"-inf\" is out of range"},
        {"t,\"a\nb\"\n1,2\n2,x\n", "data.csv:4: column 2: \"x\" is not a number"},  // lines, not records
        {"t,a\n1,\x01\x7f" + std::string(60, 'z') + "\n",
         "data.csv:2: column 2: \"??" + std::string(38, 'z') + "...\" is not a number"},
        // Text that continues a file of more lines than 32 bits count.
        {"t,a\n1,2\n2,x\n", "data.csv:3000000002: column 2: \"x\" is not a number", 3'000'000'000},
        {"t,a\n1,\"2\n", "data.csv:2147483649: column 2: the quote is not closed", 2'147'483'648},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseCsv(c.text, "data.csv", c.firstLine);
            ADD_FAILURE() << "no error";
        } catch (const ECsvError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(Csv, Files) {
    const auto dir = std::filesystem::temp_directory_path() / ("plotvane_csv_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "ok.csv").string();
    std::ofstream(path) << "t,v\n1,2\n";
    EXPECT_EQ(Show(ReadCsvFile(path).Series.at(0).Values), "2");

    const std::string missing = (dir / "missing.csv").string();
    const std::string folder = dir.string();
    struct Case { std::string file, message; std::size_t maxBytes = kMaxCsvBytes; };
    const Case cases[] = {
        {missing, missing + ": cannot open: No such file or directory"},
        {folder, folder + ": cannot read: Is a directory"},
        {"", "no data file: its name is empty"},
        {path, path + ": more than 7 bytes: more than a chart can show", 7},
        {path, "", 8},
        // A file that does not end, or grows while it is read, stops at the limit.
        {"/dev/zero", "/dev/zero: more than 1048576 bytes: more than a chart can show", 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            ReadCsvFile(c.file, c.maxBytes);
            EXPECT_EQ(c.message, "") << "no error";
        } catch (const ECsvError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace plotvane
