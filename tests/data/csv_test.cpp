/*
 * Checks ParseCsv and ReadCsvFile against tables of cases: each case gives CSV text, optionally a
 * first line number and TCsvOptions, and compares the separator, column names, sorted times,
 * series values, time note and notes with what was read, or compares the ECsvError message when
 * reading must fail. Show, Names, Repeat and At turn results into comparable text or build
 * expected times and large inputs. Each test builds its own inputs. Files writes into a temporary
 * folder and removes it at the end.
 */
#include "data/csv.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // Joins the values with single spaces: the empty check keeps a space off the front, so {1,
    // NaN, 2.5} shows as "1 - 2.5".
    std::string s;
    for (double x : v) {
        char buf[32];
        // %.10g gives ten significant digits, enough for day serials with a time of day such as
        // 45000.5; FileShapes formats its expected times the same way, so the strings compare
        // exactly.
        std::snprintf(buf, sizeof buf, "%.10g", x);
        s += (s.empty() ? "" : " ") + (std::isnan(x) ? std::string("-") : std::string(buf));
    }
    return s;
}

// The time name first, then each series name after a bar, as in "t|a|b"; two time columns show as
// one name, as in "year, month|a|b".
std::string Names(const TCsvData& d) {
    std::string s = d.TimeName;
    for (const auto& series : d.Series) s += "|" + series.Name;
    return s;
}

// Builds the large inputs below, such as 1100 rows that run past the rows the parser samples, or a
// header of 10001 columns from Repeat(",a", 10'000) after "t".
std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// EncodeDate gives the whole days and EncodeTime the fraction of a day, so the sum is on the same
// scale as the times ParseCsv returns; for example, At(1899, 12, 30) plus 1 is the next day.
double At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

// Every case has plain numeric times, so DateTimes must stay false; the cases vary the separator,
// the line ends, quoting, gaps and the header, and files without a header get the names "time" and
// "column N".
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
    // A failing ASSERT_EQ on the series count ends the whole test, not just this case, so the loop
    // that follows never indexes past the series read.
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

// The rows are out of order: sorted, 11 Dec (value 4) comes first, then 14:03 (3), 14:03:05 (1)
// and 14:03:05.250 (2), which gives "4 3 1 2".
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

// How the time column is read: found from its cells and its name, or as the option says.
TEST(Csv, TimeFormats) {
    // Because the times come sorted, Times[0] is the earliest row and is compared with first; note
    // is a part that the time note must contain.
    struct Case {
        std::string text, option;
        double first;  // the earliest time
        bool dateTimes;
        std::string note;
    };
    // DateTimeFromUnix puts epoch seconds on the day scale of At; 1700000000000 milliseconds is
    // the same instant, so the milliseconds case expects this value too.
    const double unix17 = DateTimeFromUnix(1'700'000'000);
    const Case cases[] = {
        // Numbers: what the whole column and its name say.
        {"year,co2\n1700,277\n2008,385\n", "", At(1700, 1, 1), true, "time column \"year\": plain years"},
        {"date,value\n19580301,315.7\n20241231,420\n", "", At(1958, 3, 1), true,
         "time column \"date\": ISO basic dates (YYYYMMDD)"},
        {"20240101;1\n20240102;2\n", "", At(2024, 1, 1), true, "time column 1: ISO basic dates (YYYYMMDD)"},
        {"time,v\n1700000000,1\n1700003600.5,2\n", "", unix17, true, "time column \"time\": Unix epoch seconds"},
        {"Timestamp (UTC),v\n1700000000000,1\n", "", unix17, true, "Unix epoch milliseconds"},
        {"unixTime,v\n1700000000,1\n", "", unix17, true, "Unix epoch seconds"},
        {"date,v\n45000.5,1\n", "", 45000.5, true,
         "time column \"date\": days since 30 Dec 1899 (numbers named as dates)"},
        {"t,v\n0.0,1\n0.1,2\n", "", 0, false, "time column \"t\": plain numbers"},
        {"t,v\n1700000000,1\n", "", 1.7e9, false, "plain numbers"},        // seconds only by name
        {"runtime,v\n1700000000,1\n", "", 1.7e9, false, "plain numbers"},  // a word, not a part of one
        {"year,v\n1,5\n30,6\n", "", 1, false, "plain numbers"},             // study years, not AD 1
        {"year,v\n1958.5,1\n", "", 1958.5, false, "plain numbers"},
        {"date,v\n19580301,1\n19581301,2\n", "", 19580301, false, "plain numbers"},  // month 13
        {"time,v\n46000.25,1\n", "", 46000.25, false, "plain numbers"},
        // Texts: the format of the first time, which every time must have.
        {"date,co2\n1958-03,315.7\n1958-04-15,317\n", "", At(1958, 3, 1), true, "time column \"date\": ISO 8601 dates"},
        {"t,v\n2003-07-12 14:00:00 UTC,1\n", "", At(2003, 7, 12, 14), true, "ISO 8601 dates"},
        {"t,v\n19580301T120000,1\n19580302,2\n", "", At(1958, 3, 1, 12), true, "ISO basic dates"},
        {"quarter,gdp\n1974Q2,1\n1974-Q3,2\n", "", At(1974, 4, 1), true, "years and quarters"},
        {"19-Sep-03\t1\n20 September 2003 14:30\t2\n", "", At(2003, 9, 19), true, "time column 1: day-month-year dates"},
        {"d,v\n1/Jan/69,1\n", "", At(1969, 1, 1), true, "day-month-year dates"},
        {"d,v\nJan-1-1995,1\n\"Jan 2, 1995\",2\nJan-2-68,3\n", "", At(1995, 1, 1), true, "month-day-year dates"},
        {"Year,Month,sales\n2020,3,1\n2020,Apr,2\n", "", At(2020, 3, 1), true,
         "time columns \"Year\" and \"Month\": years and months"},
        {"year;quarter;gdp\n2020;Q3;1\n", "", At(2020, 7, 1), true, "years and quarters"},
        // As asked.
        {"t,v\n2,1\n", "days", 2, true, "time column \"t\": days since 30 Dec 1899"},
        {"year,v\n1958,1\n", "number", 1958, false, "plain numbers"},
        {"x,v\n1958,1\n", "year", At(1958, 1, 1), true, "plain years"},
        {"x,v\n86400,1\n", "epoch", At(1970, 1, 2), true, "Unix epoch seconds"},
        {"x,v\n-1000,1\n", "epoch-ms", At(1969, 12, 31, 23, 59, 59), true, "Unix epoch milliseconds"},
        {"x,v\n19580301,1\n", "basic", At(1958, 3, 1), true, "ISO basic dates"},
        {"x,v\n1958-03-01,1\n", "iso", At(1958, 3, 1), true, "ISO 8601 dates"},
        {"x,v\n1974 q4,1\n", "quarter", At(1974, 10, 1), true, "years and quarters"},
        {"1974,4,5\n1975,1,6\n", "year+quarter", At(1974, 10, 1), true, "time columns 1 and 2: years and quarters"},
        {"y,m,v\n1974,december,5\n", "year+month", At(1974, 12, 1), true, "years and months"},
        {"when,v\n12/03/2021 14:05,1\n", "%d/%m/%Y %H:%M", At(2021, 3, 12, 14, 5), true,
         "time column \"when\": dates in the format \"%d/%m/%Y %H:%M\""},
        {"when,v\n19-SEP-03,1\n", "%d-%b-%y", At(2003, 9, 19), true, "dates in the format"},
        {"clock,v\n14:00:30.5,1\n", "%H:%M:%S", At(1899, 12, 30, 14, 0, 30, 500), true, "dates in the format"},
    };
    // Each row is read with no option, or with the option given, and then read again with the
    // TimeFormat the first read chose, which must give the same times.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.option);
        const TCsvData d = ParseCsv(c.text, "data.csv", 1, {c.option});
        ASSERT_FALSE(d.Times.empty());
        EXPECT_NEAR(d.Times[0], c.first, 1e-9);
        EXPECT_EQ(d.DateTimes, c.dateTimes);
        EXPECT_NE(d.TimeNote.find(c.note), std::string::npos) << d.TimeNote;
        // The note is limited to 70 characters; TimeNamesAndNote shows a long column name cut to
        // keep it short.
        EXPECT_LE(d.TimeNote.size(), 70u);
        EXPECT_TRUE(std::is_sorted(d.Times.begin(), d.Times.end()));
        // The format chosen reads the same rows alike, as more rows of a followed file are read.
        const TCsvData again = ParseCsv(c.text, "data.csv", 1, {d.TimeFormat});
        EXPECT_EQ(again.Times, d.Times) << d.TimeFormat;
    }
}

// The shapes files come in: where the time is, which columns are drawn, and the series of a long
// file. Series show as name=values, a column of text as name(text), own times as @times.
TEST(Csv, FileShapes) {
    // Options not named stay empty or false, so each case sets only the option it tests.
    auto opt = [](std::string time, std::string timeColumn = "", std::string seriesFrom = "", bool wide = false) {
        TCsvOptions o;
        o.Time = std::move(time);
        o.TimeColumn = std::move(timeColumn);
        o.SeriesFrom = std::move(seriesFrom);
        o.Wide = wide;
        return o;
    };
    // Formats a time the way Show does, so expected strings built from days match Show(d.Times)
    // character for character.
    auto day = [](int y, int mo, int d, int h = 0, int mi = 0) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.10g", At(y, mo, d, h, mi));
        return std::string(buf);
    };
    // 01/06/93 reads as either order; 08/17/93 reads only month first, since 17 is no month. After
    // the loop, all 1101 rows must come back read month first.
    std::string ambiguous;  // more rows than the sample, then one that can only be month first
    for (int k = 0; k < 1100; ++k) ambiguous += "01/06/93," + std::to_string(k) + "\n";
    ambiguous += "08/17/93,-1\n";
    // An empty times or series string skips that check, for cases whose rows are too many to spell
    // out; timeNote is a part that the note must contain, while notes must match in full and in
    // order.
    struct Case {
        const char* name;
        std::string text;
        TCsvOptions options;
        std::string times, series, timeNote;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"a column of text anywhere", "date,rain,weather,wind\n2012/01/01,0.0,drizzle,4.7\n2012/01/02,10.9,rain,4.5\n", {},
         day(2012, 1, 1) + " " + day(2012, 1, 2), "rain=0 10.9 weather(text) wind=4.7 4.5",
         "time column \"date\": dates YYYY/MM/DD", {"not drawn: weather (text)"}},
        {"the time in the second column", "temp,date\n47.8,2010/01/01 01:00:00\n47.4,2010/01/01 00:00\n", {},
         day(2010, 1, 1) + " " + day(2010, 1, 1, 1), "temp=47.4 47.8", "time column \"date\": dates YYYY/MM/DD", {}},
        {"a number column named as time before it", "a,b,year,v\n1,2,1990,5\n3,4,1991,6\n", {},
         day(1990, 1, 1) + " " + day(1991, 1, 1), "a=1 3 b=2 4 v=5 6", "time column \"year\": plain years", {}},
        {"the first column of numbers, after text", "name,x,y\nfoo,1,2\nbar,3,4\n", {}, "1 3", "name(text) y=2 4",
         "time column \"x\": plain numbers", {"not drawn: name (text)"}},
        {"day first, as a cell proves", "Date,v\n01/06/93,1\n17/08/93,2\n", {}, day(1993, 6, 1) + " " + day(1993, 8, 17),
         "v=1 2", "time column \"Date\": day-first dates (\"17/08/93\")", {}},
        {"month first, as a cell proves", "d;v\n08/17/1993;1\n01.06.1993;2\n", {}, day(1993, 1, 6) + " " + day(1993, 8, 17),
         "v=2 1", "time column \"d\": month-first dates (\"08/17/1993\")", {}},
        {"no cell proves the order: day first, and how to choose", "d,v\n01/06/93 14:00,1\n02/06/93 14:30,2\n", {},
         day(1993, 6, 1, 14) + " " + day(1993, 6, 2, 14, 30), "v=1 2",
         "time column \"d\": day-first dates (none shows which: --time \"%m/%d/%y %H:%M\" reads month first)", {}},
        {"as the option says", "d,v\n01/06/93,1\n", opt("%m/%d/%y"), day(1993, 1, 6), "v=1", "dates in the format \"%m/%d/%y\"", {}},
        {"a proof after the first rows reads the column again", ambiguous, {}, "", "", "month-first dates (\"08/17/93\")", {}},
        {"a date and its time of day, rows longer than the header",
         "Date\tTime\tVal1\n01/06/93\t0000\t0.20\t\t7\n17/08/93\t0930\t0.30\t1\t8\n", {},
         day(1993, 6, 1) + " " + day(1993, 8, 17, 9, 30), "Val1=0.2 0.3 column 4=- 1 column 5=7 8",
         "time columns \"Date\" and \"Time\": day-first dates (\"17/08/93\") and times of day",
         {"columns 4 to 5 beyond the header: named by place"}},
        {"a date and a time with a colon, no header", "2020-01-02,06:00,6\n2020-01-01,12:30,5\n", {},
         day(2020, 1, 1, 12, 30) + " " + day(2020, 1, 2, 6), "column 3=5 6", "time columns 1 and 2: ISO 8601 dates and times of day", {}},
        {"a long file", "symbol,date,price\nMSFT,Jan 1 2000,39.81\nAMZN,Jan 1 2000,64.56\nMSFT,Feb 1 2000,36.35\nAMZN,Feb 1 2000,68.87\n",
         {}, day(2000, 1, 1) + " " + day(2000, 1, 1) + " " + day(2000, 2, 1) + " " + day(2000, 2, 1),
         "MSFT=39.81 36.35@" + day(2000, 1, 1) + " " + day(2000, 2, 1) + " AMZN=64.56 68.87@" + day(2000, 1, 1) + " " + day(2000, 2, 1),
         "time column \"date\": month-day-year dates", {"one series per \"symbol\" (2 names; --wide: one per column)"}},
        {"a long file of years, out of order", "year,source,net\n2002,Fossil,35991\n2001,Fossil,35361\n2001,Nuclear,3853\n", {},
         day(2001, 1, 1) + " " + day(2001, 1, 1) + " " + day(2002, 1, 1),
         "Fossil=35361 35991@" + day(2001, 1, 1) + " " + day(2002, 1, 1) + " Nuclear=3853@" + day(2001, 1, 1),
         "time column \"year\": plain years", {"one series per \"source\" (2 names; --wide: one per column)"}},
        {"--wide", "year,source,net\n2001,Fossil,35361\n2001,Nuclear,3853\n", opt("", "", "", true),
         day(2001, 1, 1) + " " + day(2001, 1, 1), "source(text) net=35361 3853", "plain years", {"not drawn: source (text)"}},
        {"--series-from, two columns of numbers", "firm,year,invest,value\nGM,1935,317.6,3078.5\nGE,1935,33.1,1170.6\n",
         opt("", "", "firm"), day(1935, 1, 1) + " " + day(1935, 1, 1),
         "GM: invest=317.6@" + day(1935, 1, 1) + " GM: value=3078.5@" + day(1935, 1, 1) + " GE: invest=33.1@" +
             day(1935, 1, 1) + " GE: value=1170.6@" + day(1935, 1, 1),
         "plain years", {"one series per \"firm\" (2 names; --wide: one per column)"}},
        {"a panel: times repeat, a name a row", "firm,year,invest,value\nGM,1935,317.6,3078.5\nGE,1935,33.1,1170.6\nGM,1936,1,2\n", {},
         day(1935, 1, 1) + " " + day(1935, 1, 1) + " " + day(1936, 1, 1),
         "GM: invest=317.6 1@" + day(1935, 1, 1) + " " + day(1936, 1, 1) + " GM: value=3078.5 2@" + day(1935, 1, 1) + " " +
             day(1936, 1, 1) + " GE: invest=33.1@" +
             day(1935, 1, 1) + " GE: value=1170.6@" + day(1935, 1, 1),
         "plain years", {"one series per \"firm\" (2 names; --wide: one per column)"}},
        {"times that do not repeat: columns", "t,k,a,b\n1,x,1,2\n2,x,3,4\n", {}, "1 2", "k(text) a=1 3 b=2 4", "plain numbers",
         {"not drawn: k (text)"}},
        {"remarks that do not repeat name no series", "t,note,v\n1,start,5\n2,hot,6\n3,cold,7\n", {}, "1 2 3",
         "note(text) v=5 6 7", "plain numbers", {"not drawn: note (text)"}},
        {"--time-column by name", "a,b,c\n1,10,100\n2,20,200\n", opt("", "b"), "10 20", "a=1 2 c=100 200", "time column \"b\"", {}},
        {"--time-column by number", "a,b,c\n1,10,100\n2,20,200\n", opt("", "3"), "100 200", "a=1 2 b=10 20", "time column \"c\"", {}},
        {"a number is a place, whatever the names", "2,x,y\n1,10,100\n2,20,200\n", opt("", "2"), "10 20", "2=1 2 y=100 200",
         "time column \"x\"", {}},
        {"the time beyond the header", "h1,h2\nx,y,2020-01-02,6\nx,y,2020-01-01,5\n", opt("", "", "", true),
         day(2020, 1, 1) + " " + day(2020, 1, 2), "h1(text) h2(text) column 4=5 6", "time column 3: ISO 8601 dates",
         {"not drawn: h1, h2 (text)", "columns 3 to 4 beyond the header: named by place"}},
        {"numbers as names make a header", "t,1990,1991\n1,2,3\n", {}, "1", "1990=2 1991=3", "time column \"t\"", {}},
        {"rows longer than the first, no header", "1,2\n2,3,4\n", {}, "1 2", "column 2=2 3 column 3=- 4", "time column 1", {}},
        {"a column of gaps that turns to text after the first rows", "t,v,note\n" + Repeat("1,1,\n", 1100) + "2,2,late\n", {},
         "", "v=" + Repeat("1 ", 1100) + "2 note(text)", "plain numbers", {"not drawn: note (text)"}},
    };
    // A read that fails is reported with its message, and continue goes to the next case instead
    // of checking an empty TCsvData.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCsvData d;
        try {
            d = ParseCsv(c.text, "data.csv", 1, c.options);
        } catch (const ECsvError& e) {
            ADD_FAILURE() << e.Message();
            continue;
        }
        if (!c.times.empty()) {
            EXPECT_EQ(Show(d.Times), c.times);
        }
        if (!c.series.empty()) {
            std::string series;
            // Each series shows as name=values, or name(text) for a column of text, and adds
            // @times when it carries its own times, as the series of a long file do.
            for (const TCsvSeries& s : d.Series) {
                series += (series.empty() ? "" : " ") + s.Name + (s.Text ? "(text)" : "=" + Show(s.Values));
                if (!s.Times.empty()) series += "@" + Show(s.Times);
                if (s.Text) {
                    // A text column must carry no values, only its name.
                    EXPECT_TRUE(s.Values.empty());
                }
            }
            EXPECT_EQ(series, c.series);
        }
        EXPECT_NE(d.TimeNote.find(c.timeNote), std::string::npos) << d.TimeNote;
        EXPECT_EQ(d.Notes, c.notes);
    }
    // A proof after the first rows: every row read again in the order it proves.
    const TCsvData again = ParseCsv(ambiguous, "data.csv");
    // 1100 rows plus the proving row; the first time is 6 Jan 1993, the month-first reading of
    // 01/06/93, and the last is 17 Aug 1993.
    ASSERT_EQ(again.Times.size(), 1101u);
    EXPECT_EQ(again.Times.front(), At(1993, 1, 6));
    EXPECT_EQ(again.Times.back(), At(1993, 8, 17));
}

// What a file cannot be read as: names the column and says what to give.
TEST(Csv, FileShapeRefusals) {
    // Each case must throw ECsvError with exactly this message; an empty option string leaves the
    // parser to choose.
    struct Case { std::string text; TCsvOptions options; std::string message; };
    auto opt = [](std::string timeColumn, std::string seriesFrom = "") {
        TCsvOptions o;
        o.TimeColumn = std::move(timeColumn);
        o.SeriesFrom = std::move(seriesFrom);
        return o;
    };
    const Case cases[] = {
        {"t,v\n1,2\n", opt("x"), "the time column \"x\" is not a column of the file: give a number from 1 to 2 or a name of t, v"},
        {"1,2\n", opt("3"), "the time column \"3\" is not a column of the file: give a number from 1 to 2"},
        {"t,k,v\n1,a,2\n", opt("", "t"), "the column of series names \"t\" is the time column"},
        {"t,k,n\n1,a,b\n", opt("", "k"), "data.csv: no column of numbers beside the time and \"k\", whose texts would name the series"},
        // After the first rows a column of numbers stays one; so does the order of NN/NN/YY once proved.
        {"t,v\n" + Repeat("1,1\n", 1100) + "2,x\n", {}, "data.csv:1102: column 2: \"x\" is not a number"},
        {"t,v\n1,drizzle\n2,rain\n", {}, "data.csv:2: column 2: \"drizzle\" is not a number"},  // nothing else to draw
        {"t,k,v\n" + [] {
             std::string rows;
             for (int k = 0; k <= 1000; ++k) rows += "1,n" + std::to_string(k) + ",1\n2,n" + std::to_string(k) + ",2\n";
             return rows;
         }(),
         opt("", "k"), "data.csv:2002: column 2: \"n1000\" would name series 1001: more than a chart can show (--wide reads the file as columns)"},
        // Cells beyond the header take room for every row before them.
        {"t,v\n" + Repeat("1,1\n", 1'100'000) + "2,2" + Repeat(",3", 9) + "\n", {},
         "data.csv:1100002: more than 10000000 cells: too large to show"},
    };
    // ADD_FAILURE is reached only if ParseCsv returns, that is, if it accepts a text it should
    // refuse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        try {
            ParseCsv(c.text, "data.csv", 1, c.options);
            ADD_FAILURE() << "no error";
        } catch (const ECsvError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// Two columns of time leave the rest as series; a long name is cut in the note.
TEST(Csv, TimeNamesAndNote) {
    // Rows sorted by year and then month put 2020-01 (a=3) before 2020-02 (a=1), which gives "3
    // 1".
    const TCsvData d = ParseCsv("year,month,a,b\n2020,2,1,2\n2020,1,3,4\n", "data.csv");
    EXPECT_EQ(Names(d), "year, month|a|b");
    EXPECT_EQ(Show(d.Series[0].Values), "3 1");
    // A name of 100 n's shows as its first 20 characters followed by "...".
    const TCsvData l = ParseCsv(std::string(100, 'n') + ",v\n1,2\n", "data.csv");
    EXPECT_EQ(l.TimeNote, "time column \"" + std::string(20, 'n') + "...\": plain numbers");
}

// A time of day without a date keeps the file's order: a time that goes back is on the next
// day. Rows with dates are still sorted by them.
TEST(Csv, TimesOfDayAloneCountDaysForward) {
    // No date is given, so the times count from 30 Dec 1899. A time earlier than the one before
    // moves on a day; an equal time stays on the same day. So 00:00 is day0 + 1, the second 00:01
    // stays there, 23:59 is still day0 + 1, and 00:30 after it is day0 + 2.
    const TCsvData d = ParseCsv("clock,v\n23:58,1\n23:59,2\n00:00,3\n00:01,4\n00:01,5\n23:59,6\n00:30,7\n",
                                "data.csv", 1, {"%H:%M"});
    EXPECT_EQ(Show(d.Series[0].Values), "1 2 3 4 5 6 7");
    const double day0 = At(1899, 12, 30);
    const std::vector<double> want = {day0 + EncodeTime(23, 58, 0, 0), day0 + EncodeTime(23, 59, 0, 0), day0 + 1,
                                      day0 + 1 + EncodeTime(0, 1, 0, 0), day0 + 1 + EncodeTime(0, 1, 0, 0),
                                      day0 + 1 + EncodeTime(23, 59, 0, 0), day0 + 2 + EncodeTime(0, 30, 0, 0)};
    ASSERT_EQ(d.Times.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(d.Times[i], want[i], 1e-9) << i;
    // With full dates the rows are sorted: 01/01/2021 23:59 (value 2) comes before 02/01/2021
    // 00:00 (value 1).
    const TCsvData dated = ParseCsv("when,v\n02/01/2021 00:00,1\n01/01/2021 23:59,2\n", "data.csv", 1, {"%d/%m/%Y %H:%M"});
    EXPECT_EQ(Show(dated.Series[0].Values), "2 1");
}

TEST(Csv, TimeRefusals) {
    struct Case { std::string text, option, message; };
    // The message for a time that no format reads lists every format tried, in this order.
    const std::string tried = "tried ISO 8601, ISO basic, day-month-year, month-day-year, year and quarter, YYYY/MM/DD, NN/NN/YY, numbers";
    // In the last case the format is 101 characters long; the message quotes its first 40 ("%Y"
    // and 38 dashes) and then "...".
    const Case cases[] = {
        {"t,v\nabc,1\n", "", "data.csv:2: column 1: \"abc\" is not a time: " + tried},
        {"t,v\n13/13/2021,1\n", "", "data.csv:2: column 1: \"13/13/2021\" is not a time: " + tried},
        // NN/NN/YY dates whose order a cell proved, or the option gave.
        {"t,v\n17/08/93,1\n08/17/93,2\n", "", "data.csv:3: column 1: \"08/17/93\" is not a day-first date (31/01/2010) as \"17/08/93\" is"},
        {"t,v\n08/17/93,1\n", "d/m/y", "data.csv:2: column 1: \"08/17/93\" is not a day-first date (31/01/2010)"},
        {"d,clock,v\n2020-01-01,12:00,1\n2020-01-02,25:00,2\n", "",
         "data.csv:3: column 2: \"25:00\" is not a time of day (14:03, 14:03:05 or 1403)"},
        {"t,v\n1,1\n", "number+time",
         "the time format \"number+time\" cannot be used: only a date of text has a time of day in the next column"},
        {"t,v\n19-Sep-03,1\n2003-09-20,2\n", "",
         "data.csv:3: column 1: \"2003-09-20\" is not a day-month-year date (19-Sep-2003)"},
        {"t,v\n1974Q1,1\n1974Q5,2\n", "", "data.csv:3: column 1: \"1974Q5\" is not a year and quarter (1974Q1)"},
        {"t,v\n2019/13/45,1\n", "%Y/%m/%d", "data.csv:2: column 1: \"2019/13/45\" is not a date/time in the format %Y/%m/%d"},
        {"t,v\n1958.5,1\n", "year", "data.csv:2: column 1: \"1958.5\" is not a year (a whole number 1 to 9999)"},
        {"t,v\n1e300,1\n", "epoch",
         "data.csv:2: column 1: \"1e300\" is not a time in Unix epoch seconds (years 1 to 9999)"},
        {"t,v\n3000000,1\n", "days", "data.csv:2: column 1: \"3000000\" is not a number of days within the years 1 to 9999"},
        {"t,v\n2019-01-01,1\n", "number", "data.csv:2: column 1: \"2019-01-01\" is not a number"},
        {"year,month,v\n2020,1,1\n2020,13,2\n", "", "data.csv:3: column 2: \"13\" is not a month (1 to 12 or a name)"},
        {"year,quarter,v\n2020,Q1,1\n2020\n", "", "data.csv:3: column 2: \"\" is not a quarter (1 to 4 or Q1 to Q4)"},
        {"year,quarter,v\n2020.5,Q1,1\n", "", "data.csv:2: column 1: \"2020.5\" is not a year (a whole number 1 to 9999)"},
        {"2020,3\n", "year+month", "data.csv:1: the first row holds no two time columns and data column: expected at "
                                   "least three cells separated by a comma, semicolon or tab"},
        {"t,v\n1,1\n", "fortnight",
         "the time format \"fortnight\" is not known: expected iso, basic, dmy, mdy, y/m/d, d/m/y, m/d/y, year, quarter, "
         "epoch, epoch-ms, days, number, year+quarter, year+month or a pattern of %Y %y %m %b %d %H %M %S such as %d/%m/%Y %H:%M"},
        {"t,v\n1,1\n", "%d/%q", "the time format \"%d/%q\" cannot be used: %q is not one of %Y %y %m %b %d %H %M %S %%"},
        {"t,v\n1,1\n", "%d/%m", "the time format \"%d/%m\" cannot be used: it has a month or day but no year (%Y or %y)"},
        {"t,v\n1,1\n", "%Y%", "the time format \"%Y%\" cannot be used: it ends in a lone %"},
        {"t,v\n1,1\n", "100%%", "the time format \"100%%\" cannot be used: it has no % field"},
        {"t,v\n1,1\n", "%Y" + std::string(99, '-'),
         "the time format \"%Y" + std::string(38, '-') + "...\" cannot be used: it is longer than 100 characters"},
    };
    // Each option string is passed as the time format; an empty one leaves the parser to choose
    // the format from the cells.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.option);
        try {
            ParseCsv(c.text, "data.csv", 1, {c.option});
            ADD_FAILURE() << "no error";
        } catch (const ECsvError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

// Comment lines go anywhere, are no header and do not count towards the separator; line numbers
// still count them.
TEST(Csv, CommentLines) {
    // The semicolons in the first comment do not choose the separator, so it stays ','. "#x"
    // inside the quoted header cell is part of the name, not a comment. "#1959,0" is a comment, so
    // the values are 315 and 317. The name "year" makes the times dates.
    const TCsvData d = ParseCsv("\xEF\xBB\xBF# CO2; monthly; ppm\r\n#\nyear,\"co2\n#x\"\n# gap\n1958,315\n#1959,0\n1960,317",
                                "data.csv");
    EXPECT_EQ(d.Separator, ',');
    EXPECT_EQ(Names(d), "year|co2\n#x");
    EXPECT_EQ(Show(d.Series.at(0).Values), "315 317");
    EXPECT_TRUE(d.DateTimes);
    try {
        ParseCsv("# a\n# b\nt,v\n#\n1,x\n", "data.csv");
        ADD_FAILURE() << "no error";
    } catch (const ECsvError& e) {
        EXPECT_EQ(e.Message(), "data.csv:5: column 2: \"x\" is not a number");
    }
}

// A leap second is read as the last instant of its minute: it sorts after the second before it
// and before the next minute.
TEST(Csv, LeapSecond) {
    // The file gives the rows in reverse, so sorting them must put 59.999, then 60.5, then
    // 00:00:00, giving values "1 2 3".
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
        {"t,a\n2026-12-12,1\n2026-12-13x,2\n", "data.csv:3: column 1: \"2026-12-13x\" is not an ISO 8601 date/time"},
        {"t,a\n1,1\n2026-12-13,2\n", "data.csv:3: column 1: \"2026-12-13\" is not a number"},
        {"t,a\nyesterday,1\n", "data.csv:2: column 1: \"yesterday\" is not a time: tried ISO 8601, ISO basic, "
                               "day-month-year, month-day-year, year and quarter, YYYY/MM/DD, NN/NN/YY, numbers"},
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
    // Every case must throw; the trace shows the text so that a failing case can be found.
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
    // The process id in the folder name keeps test runs that happen at the same time in separate
    // folders.
    const auto dir = std::filesystem::temp_directory_path() / ("plotvane_csv_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "ok.csv").string();
    // The file holds "t,v\n1,2\n", eight bytes: a limit of 7 refuses it and a limit of 8 reads it,
    // which is the case with an empty message.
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
    // /dev/zero never ends, so only the byte limit stops the read, after 1 MiB.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            ReadCsvFile(c.file, c.maxBytes);
            // Reached only when nothing was thrown, so a case that expects an error fails here
            // with "no error".
            EXPECT_EQ(c.message, "") << "no error";
        } catch (const ECsvError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // Removes the files written above, so repeated runs start from an empty folder.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace plotvane
