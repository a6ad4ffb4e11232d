/*
 * Reads a row filter typed by a user by recursive descent over one character position, and writes
 * it back as SQL text. SafeWhere builds one reader per call. Read starts at Condition, which joins
 * Conjunctions by OR, and each Conjunction joins Terms by AND, so AND binds tighter. Terms recurse
 * through NOT and parentheses, carrying a depth count. Column names pass through QuoteIdentifier,
 * quoted texts through QuoteString, and numbers are checked and copied as typed; any mismatch
 * throws EWhereError with the position and what was expected.
 */
#include "source/where_filter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "source/clickhouse_client.h"

namespace plotvane {

namespace {

// Deep nesting is refused rather than recursed into without end.
constexpr int kMaxDepth = 64;

class TWhereReader {
public:
    TWhereReader(const std::string& text, const std::vector<std::string>& columns) : S(text), Columns(columns) {}

    std::string Read() {
        std::string out = Condition(0);
        Space();
        // Once the condition is read, only spaces may remain: in "a = 1 b" reading stops here with
        // P at the b.
        if (P < S.size()) Fail("AND, OR or the end");
        return out;
    }

private:
    [[noreturn]] void Fail(const std::string& expected) const {
        // P + 1 makes the position 1-based, so a failure at the very first character reports
        // character 1.
        throw EWhereError("where: at character " + std::to_string(P + 1) + ": expected " + expected);
    }
    void Space() {
        while (P < S.size() && std::isspace((unsigned char)S[P])) ++P;
    }
    // Whether a keyword (any case) stands next, as a whole word; takes it if so.
    bool Keyword(const char* word) {
        Space();
        const std::size_t n = std::char_traits<char>::length(word);
        if (S.size() - P < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (std::toupper((unsigned char)S[P + i]) != word[i]) return false;
        // This is the whole-word test: after a term, "ORDER" is not taken as OR, because a letter
        // follows the two letters.
        if (P + n < S.size() && (std::isalnum((unsigned char)S[P + n]) || S[P + n] == '_')) return false;
        P += n;
        return true;
    }
    std::string Condition(int depth) {
        std::string out = Conjunction(depth);
        while (Keyword("OR")) out += " OR " + Conjunction(depth);
        return out;
    }
    std::string Conjunction(int depth) {
        std::string out = Term(depth);
        while (Keyword("AND")) out += " AND " + Term(depth);
        return out;
    }
    std::string Term(int depth) {
        // Depth grows only through NOT and parentheses; chains of AND and OR loop instead of
        // recursing, so they need no limit.
        if (depth > kMaxDepth) Fail("fewer nested terms");
        if (Keyword("NOT")) return "NOT " + Term(depth + 1);
        Space();
        if (P < S.size() && S[P] == '(') {
            ++P;
            std::string inner = Condition(depth + 1);
            Space();
            if (P >= S.size() || S[P] != ')') Fail("')'");
            ++P;
            return "(" + inner + ")";
        }
        const std::string column = Column();
        const std::string op = Operator();
        Space();
        if (Keyword("NULL")) {
            // "x = NULL" and "x == NULL" both arrive here as "=", because Operator maps "==" to
            // "=".
            if (op == "=") return "isNull(" + column + ")";
            if (op == "!=") return "isNotNull(" + column + ")";
            // Fail never returns, so nothing falls through to the Literal below.
            Fail("= or != before NULL");
        }
        return column + " " + op + " " + Literal();
    }
    std::string Column() {
        Space();
        std::string name;
        if (P < S.size() && S[P] == '`') {
            ++P;
            for (;; ++P) {
                if (P >= S.size()) Fail("the closing back quote");
                if (S[P] == '`') break;
                name += S[P];
            }
            ++P;
        } else {
            const std::size_t start = P;
            while (P < S.size() && (std::isalnum((unsigned char)S[P]) || S[P] == '_' || S[P] == '.')) name += S[P++];
            // P goes back to where the name started, so the message points at the name and not
            // past it.
            if (name.empty() || std::isdigit((unsigned char)name[0])) {
                P = start;
                Fail("a column name");
            }
        }
        // An empty list lets any well-formed name through.
        if (!Columns.empty() && std::find(Columns.begin(), Columns.end(), name) == Columns.end())
            throw EWhereError("where: no column \"" + name + "\" in the table");
        return QuoteIdentifier(name);
    }
    std::string Operator() {
        Space();
        // Two-character operators are tried before their one-character prefixes; otherwise "<="
        // would be read as "<" and leave "=" for Literal to reject.
        static const char* const ops[] = {"==", "!=", "<>", "<=", ">=", "=", "<", ">"};
        for (const char* op : ops) {
            const std::size_t n = std::char_traits<char>::length(op);
            if (S.compare(P, n, op) == 0) {
                P += n;
                const std::string o = op;
                return o == "==" ? "=" : o == "<>" ? "!=" : o;
            }
        }
        Fail("a comparison (= != < <= > >=)");
    }
    std::string Literal() {
        Space();
        if (P < S.size() && S[P] == '\'') {
            std::string text;
            for (++P;; ++P) {
                if (P >= S.size()) Fail("the closing quote");
                // A backslash takes the next character as it is, so \' keeps a quote inside the
                // text; a backslash at the very end is kept as text, and the closing-quote check
                // then fails.
                if (S[P] == '\\' && P + 1 < S.size()) {
                    text += S[++P];
                    continue;
                }
                if (S[P] == '\'') break;
                text += S[P];
            }
            ++P;
            return QuoteString(text);
        }
        // A number, read whole and written back as the digits it was: no other characters pass.
        const std::size_t start = P;
        if (P < S.size() && (S[P] == '-' || S[P] == '+')) ++P;
        bool digits = false;
        while (P < S.size() && (std::isdigit((unsigned char)S[P]) || S[P] == '.')) digits |= S[P++] != '.';
        if (digits && P < S.size() && (S[P] == 'e' || S[P] == 'E')) {
            ++P;
            if (P < S.size() && (S[P] == '-' || S[P] == '+')) ++P;
            if (P >= S.size() || !std::isdigit((unsigned char)S[P])) Fail("the exponent's digits");
            while (P < S.size() && std::isdigit((unsigned char)S[P])) ++P;
        }
        const std::string number = S.substr(start, P - start);
        char* end = nullptr;
        // strtod must consume the whole slice: "12e5" passes and is returned as "12e5" unchanged.
        std::strtod(number.c_str(), &end);
        if (!digits || end != number.c_str() + number.size() ||
            std::count(number.begin(), number.end(), '.') > 1) {
            P = start;
            Fail("a number or a quoted text");
        }
        return number;
    }

    // S and Columns are references, so the reader must not outlive its arguments; the temporary in
    // SafeWhere meets that.
    const std::string& S;
    const std::vector<std::string>& Columns;
    std::size_t P = 0;
};

}  // namespace

std::string SafeWhere(const std::string& text, const std::vector<std::string>& columns) {
    return TWhereReader(text, columns).Read();
}

}  // namespace plotvane
