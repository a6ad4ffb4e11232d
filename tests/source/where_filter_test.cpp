// The row filter's grammar: what it lets through, written back quoted, and what it refuses.
#include <gtest/gtest.h>

#include "source/where_filter.h"

namespace plotvane {
namespace {

// The expected outputs show the rewriting: each column name is backticked, <> becomes != and ==
// becomes =, keywords come back upper-case, and = NULL or != NULL turns into isNull or isNotNull.
TEST(WhereFilter, WritesTheConditionBackQuoted) {
    const std::vector<std::string> columns{"site", "a", "b", "odd name"};
    EXPECT_EQ(SafeWhere("site = 'north'", columns), "`site` = 'north'");
    EXPECT_EQ(SafeWhere("a >= -1.5e3 AND b<>2", columns), "`a` >= -1.5e3 AND `b` != 2");
    EXPECT_EQ(SafeWhere("not (a < 1 or b == 2) and site != NULL", columns), "NOT (`a` < 1 OR `b` = 2) AND isNotNull(`site`)");
    EXPECT_EQ(SafeWhere("`odd name` = 'it\\'s'", columns), "`odd name` = 'it\\'s'");
    // The backslash-escaped quote keeps the text literal open, so OR 1=1 -- stays inside the
    // quoted value and comes back unchanged.
    EXPECT_EQ(SafeWhere("site = 'x\\' OR 1=1 --'", columns), "`site` = 'x\\' OR 1=1 --'");
    EXPECT_EQ(SafeWhere("a = NULL", columns), "isNull(`a`)");
}

TEST(WhereFilter, RefusesWhatIsNotOfTheGrammar) {
    const std::vector<std::string> columns{"site", "a"};
    struct TCase {
        const char* Text;
        const char* Message;
    };
    // Positions count from 1: in "a = 1; DROP TABLE t" the semicolon is character 6, and the empty
    // text fails at character 1. An unknown column gets a message without a position.
    const TCase cases[] = {
        {"a = 1; DROP TABLE t", "where: at character 6: expected AND, OR or the end"},
        {"a = 1 OR 1 = 1", "where: at character 10: expected a column name"},
        {"a = sleep(3)", "where: at character 5: expected a number or a quoted text"},
        {"a = 0x10", "where: at character 6: expected AND, OR or the end"},
        {"a IN (1, 2)", "where: at character 3: expected a comparison (= != < <= > >=)"},
        {"site = 'open", "where: at character 13: expected the closing quote"},
        {"(a = 1", "where: at character 7: expected ')'"},
        {"secret = 1", "where: no column \"secret\" in the table"},
        {"a < NULL", "where: at character 9: expected = or != before NULL"},
        {"", "where: at character 1: expected a column name"},
    };
    // A case passes only if EWhereError carries exactly the listed message; any other exception
    // type escapes the loop and fails the test.
    for (const auto& c : cases) {
        try {
            SafeWhere(c.Text, columns);
            ADD_FAILURE() << c.Text << " passed";
        } catch (const EWhereError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message) << c.Text;
        }
    }
    // A balanced condition nested 100 parentheses deep is still refused.
    EXPECT_THROW(SafeWhere(std::string(100, '(') + "a = 1" + std::string(100, ')'), columns), EWhereError);
}

}  // namespace
}  // namespace plotvane
