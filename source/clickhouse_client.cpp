/*
 * Sends SQL as the body of an HTTP POST through libcurl, gathers the whole answer into a string
 * and turns curl failures and non-200 replies into EClickHouseError kinds. Query builds the URL
 * from the database and an optional query id and puts the login in headers. A shared TTransfer
 * lets the write callback collect bytes and the progress callback abort on the cancel flag. Kill
 * reuses Query to send KILL QUERY. The constructor runs libcurl's global init once, before any
 * handle is made.
 */
#include "source/clickhouse_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

namespace plotvane {

namespace {

// curl_global_init must run once per process and is not thread-safe, so call_once guards it even
// when clients are built on several threads.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TTransfer {
    std::string Body;
    const std::atomic<bool>* Cancel = nullptr;
};

// Returning the full byte count tells curl all data was taken; any other count ends the transfer
// with a write error.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<TTransfer*>(user);
    t.Body.append(data, size * count);
    return size * count;
}

// A nonzero return makes curl_easy_perform stop with CURLE_ABORTED_BY_CALLBACK, which Query
// reports as ckCancelled.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& t = *static_cast<TTransfer*>(user);
    return t.Cancel && t.Cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

// The server's own reason, without its stack trace and code prefix: "Table x.y doesn't exist."
std::string ServerReason(const std::string& body) {
    // Example: "Code: 60, e.displayText() = DB::Exception: Table x.y doesn't exist., e.what() =
    // ..." loses everything before the marker, then the e.what() tail, then the 15-character
    // prefix, leaving "Table x.y doesn't exist.". A body without these parts keeps only its first
    // line, at most 300 characters plus "...".
    std::string s = body;
    const std::string marker = "e.displayText() = ";
    if (const auto p = s.find(marker); p != std::string::npos) s = s.substr(p + marker.size());
    if (const auto p = s.find(", e.what()"); p != std::string::npos) s.resize(p);
    if (s.rfind("DB::Exception: ", 0) == 0) s = s.substr(15);
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    if (const auto p = s.find('\n'); p != std::string::npos) s.resize(p);
    if (s.size() > 300) s = s.substr(0, 300) + "...";
    return s;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

// A backslash goes before each backslash and quote, and NUL becomes \0, so O'Brien gives
// 'O\'Brien'.
std::string Escaped(const std::string& text, char quote) {
    std::string out(1, quote);
    for (const char c : text) {
        if (c == '\\' || c == quote) out += '\\';
        if (c == '\0') {
            out += "\\0";
            continue;
        }
        out += c;
    }
    return out + quote;
}

}  // namespace

std::string QuoteIdentifier(const std::string& name) { return Escaped(name, '`'); }
std::string QuoteString(const std::string& text) { return Escaped(text, '\''); }

TClickHouseClient::TClickHouseClient(TClickHouseServer server, double timeoutSeconds)
    : FServer(std::move(server)), FTimeout(timeoutSeconds) {
    InitCurlOnce();
}

std::string TClickHouseClient::Query(const std::string& sql, const std::string& queryId,
                                     const std::atomic<bool>* cancel) const {
    // The unique_ptr frees the handle on every exit, throws included.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw EClickHouseError(EClickHouseError::ckConnection, "ClickHouse at " + FServer.Where() + ": no memory");
    CURL* h = curl.get();
    std::string url = "http://" + FServer.Host + ":" + std::to_string(FServer.Port) + "/?database=";
    char* db = curl_easy_escape(h, FServer.Database.c_str(), int(FServer.Database.size()));
    url += db ? db : "";
    curl_free(db);
    if (!queryId.empty()) {
        char* id = curl_easy_escape(h, queryId.c_str(), int(queryId.size()));
        url += "&query_id=" + std::string(id ? id : "");
        curl_free(id);
    }
    // The login goes in headers, never in the URL that a server or a proxy might log. A line
    // break in either would end its header and start another of the sender's making.
    for (const std::string* part : {&FServer.User, &FServer.Password})
        if (std::any_of(part->begin(), part->end(), [](char c) { return (unsigned char)c < 0x20 || c == 0x7F; }))
            throw EClickHouseError(EClickHouseError::ckLogin,
                                   "ClickHouse at " + FServer.Where() + ": the user name or password holds a control character");
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("X-ClickHouse-User: " + FServer.User).c_str());
    if (!FServer.Password.empty()) headers = curl_slist_append(headers, ("X-ClickHouse-Key: " + FServer.Password).c_str());
    // curl keeps only the pointer to this list, so it must outlive curl_easy_perform; the guard
    // frees it afterwards.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);
    TTransfer t;
    t.Cancel = cancel;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, sql.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(sql.size()));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    // Without this, curl never calls Progress and the cancel flag has no effect.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    // Stops libcurl from using signals, as libcurl requires when it runs off the main thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    // A 60 s timeout becomes 60000 ms; 0 gives 0, which libcurl takes as no limit.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(FTimeout * 1000));
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
    const CURLcode rc = curl_easy_perform(h);
    const std::string where = "ClickHouse at " + FServer.Where();
    if (rc == CURLE_ABORTED_BY_CALLBACK) throw EClickHouseError(EClickHouseError::ckCancelled, where + ": query cancelled");
    if (rc == CURLE_OPERATION_TIMEDOUT)
        throw EClickHouseError(EClickHouseError::ckTimeout,
                               where + ": no answer within " + Seconds(FTimeout) + " s");
    if (rc != CURLE_OK)
        throw EClickHouseError(EClickHouseError::ckConnection, where + ": " + curl_easy_strerror(rc));
    // Only status 200 counts as success; every other status, even another 2xx, raises an error.
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (status == 200) return std::move(t.Body);
    const std::string reason = ServerReason(t.Body);
    // Code 516 (and 192 on older servers) is a refused login.
    if (status == 401 || status == 403 || t.Body.find("Code: 516") == 0 || t.Body.find("Code: 192") == 0 ||
        t.Body.find("Code: 193") == 0)
        throw EClickHouseError(EClickHouseError::ckLogin, where + ": login of user \"" + FServer.User + "\" refused");
    throw EClickHouseError(EClickHouseError::ckServer, where + ": " + reason);
}

// An empty id names nothing, so nothing is sent. ASYNC lets the server answer without waiting for
// the query to stop. Only EClickHouseError is swallowed; other exceptions reach the caller.
void TClickHouseClient::Kill(const std::string& queryId) const {
    if (queryId.empty()) return;
    try {
        Query("KILL QUERY WHERE query_id = " + QuoteString(queryId) + " ASYNC");
    } catch (const EClickHouseError&) {
    }
}

}  // namespace plotvane
