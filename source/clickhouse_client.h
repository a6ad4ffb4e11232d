#pragma once
// A client of a column database's HTTP interface: one query, its whole answer as text
// (tab-separated), errors as one clear message that says what and where.
#include <atomic>
#include <string>

#include "platform/exception.h"

namespace plotvane {

// A query that failed: the server is down, refused the login, knows no such table or column,
// the query took too long or was cancelled. The message names the server and, where the server
// said it, its own reason; it never holds the password.
class EClickHouseError : public Exception {
public:
    enum TKind : unsigned char { ckConnection, ckLogin, ckServer, ckTimeout, ckCancelled };
    EClickHouseError(TKind kind, std::string message) : Exception(std::move(message)), Kind(kind) {}
    TKind Kind;
};

struct TClickHouseServer {
    std::string Host = "127.0.0.1";
    int Port = 8123;
    std::string User = "default";
    std::string Password;  // from the environment or a file only
    std::string Database = "default";
    // "host:port" as messages name it.
    std::string Where() const { return Host + ":" + std::to_string(Port); }
};

class TClickHouseClient {
public:
    explicit TClickHouseClient(TClickHouseServer server, double timeoutSeconds = 60);

    // Runs sql and returns the answer's body. queryId names it for KILL QUERY (empty: the server
    // names it). A cancel flag set from another thread ends the transfer within a few
    // milliseconds with ckCancelled.
    std::string Query(const std::string& sql, const std::string& queryId = {},
                      const std::atomic<bool>* cancel = nullptr) const;
    // Asks the server to stop the query named queryId; errors are ignored (it may have ended).
    void Kill(const std::string& queryId) const;

    const TClickHouseServer& Server() const { return FServer; }
    double TimeoutSeconds() const { return FTimeout; }

private:
    TClickHouseServer FServer;
    double FTimeout;
};

// Quoting for SQL text: an identifier in back quotes, a string in single quotes, each with
// backslash escapes, so that no name or text can end its quotes.
std::string QuoteIdentifier(const std::string& name);
std::string QuoteString(const std::string& text);

}  // namespace plotvane
