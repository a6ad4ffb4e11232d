#include "app/several_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_folder.h"

namespace plotvane {
namespace {

TEST(SeveralFiles, ColumnsSideBySideOnTheirOwnTimesNamedByFileWhereTheyClash) {
    const test::TTempFolder dir("plotvane_files");
    std::ofstream(dir / "a.csv") << "time,temp,pressure\n2026-12-12 10:00,20,1000\n2026-12-12 11:00,21,1001\n";
    std::ofstream(dir / "b.csv") << "time,temp,current\n2026-12-12 10:30,18,0.5\n2026-12-12 10:45,19,0.6\n2026-12-12 12:00,17,0.7\n";
    std::ofstream(dir / "n.csv") << "t,x\n1,2\n2,3\n";
    std::ofstream(dir / "bad.csv") << "time,temp\n2026-12-12 10:00,20\n2026-12-12 11:00,abc\n";
    const TCsvData both = ReadCsvFiles({dir / "a.csv", dir / "b.csv"}, {});
    std::vector<std::string> names;
    for (const TCsvSeries& s : both.Series) names.push_back(s.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.csv:temp", "pressure", "b.csv:temp", "current"}));
    EXPECT_TRUE(both.DateTimes);
    EXPECT_EQ(both.Series[1].Times.size(), 2u);
    EXPECT_EQ(both.Series[3].Times.size(), 3u);
    EXPECT_EQ(both.Series[3].Times, both.Series[2].Times);
    EXPECT_LT(both.Series[0].Times[0], both.Series[2].Times[0]);
    EXPECT_NE(both.TimeNote.find("a.csv: "), std::string::npos);
    EXPECT_NE(both.TimeNote.find("b.csv: "), std::string::npos);
    // One file is read as it always was.
    const TCsvData one = ReadCsvFiles({dir / "a.csv"}, {});
    EXPECT_EQ(one.Series[0].Name, "temp");
    EXPECT_TRUE(one.Series[0].Times.empty());
    // Faults name their file.
    struct Refused {
        std::vector<std::string> files;
        const char* says;
    };
    for (const Refused& k : {Refused{{dir / "a.csv", dir / "n.csv"}, "n.csv: its times are plain numbers, those of a.csv dates"},
                             Refused{{dir / "a.csv", dir / "bad.csv"}, "bad.csv:3"},
                             Refused{{dir / "a.csv", dir / "none.csv"}, "none.csv"}}) {
        try {
            ReadCsvFiles(k.files, {});
            ADD_FAILURE() << k.says;
        } catch (const Exception& e) {
            EXPECT_NE(e.Message().find(k.says), std::string::npos) << e.Message();
        }
    }
}

}  // namespace
}  // namespace plotvane
