#pragma once
// A row filter typed by a user, read into a small safe grammar and written out again as SQL with
// every name quoted as an identifier and every literal as a literal, so that no text can change
// the shape of the query it joins:
//   condition := term { (AND | OR) term }      (AND binds tighter than OR)
//   term      := NOT term | '(' condition ')' | column op literal
//   op        := = | == | != | <> | < | <= | > | >=
//   literal   := number | 'text' (with \' and \\ inside) | NULL after = or != (IS [NOT] NULL)
// Column names are bare words ([A-Za-z_][A-Za-z0-9_.]*) or in back quotes.
#include <string>
#include <vector>

#include "platform/exception.h"

namespace plotvane {

class EWhereError : public Exception { using Exception::Exception; };

// The condition as SQL; raises EWhereError with the place and what was expected where the text
// is not of the grammar, or names a column not in `columns` (when it is not empty).
std::string SafeWhere(const std::string& text, const std::vector<std::string>& columns = {});

}  // namespace plotvane
