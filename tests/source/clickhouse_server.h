/*
 * Runs a private server process for one test suite. The constructor picks two loopback ports,
 * writes a configuration and a users file into the temporary folder, forks the server with its
 * console output in console.log, and then polls a trivial query until it answers, the child exits
 * or 60 seconds pass. Ready tells the caller whether the server answered. Pid is shared by the
 * destructor and Stop, which both reap the child. Stop marks it gone, so a later destructor does
 * nothing. The configured cluster two_local_shards points both of its shards at this same server's
 * TCP port, each with its own default database.
 */
#pragma once
// A private column-database server for a test: its own data folder, configuration and free ports
// under the test's temporary folder, started on demand and stopped with the object, also when a
// test fails (and killed with the test program should that die).
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "source/clickhouse_client.h"
#include "tests/support/temp_folder.h"

namespace plotvane::test {

class TPrivateClickHouse {
public:
    static constexpr const char* kProgram = "/usr/sbin/clickhouse-server";
    // Password of the second user written into users.xml; tests log in with it.
    static constexpr const char* kPassword = "pv-test-secret";

    // Whether the machine has the server at all; tests skip without it.
    static bool Installed() { return ::access(kProgram, X_OK) == 0; }

    // The ports must be chosen first, because both files embed them.
    TPrivateClickHouse() {
        HttpPort = FreePort();
        TcpPort = FreePort();
        const auto dir = Folder.Path.string();
        std::ofstream(Folder / "config.xml") << R"(<?xml version="1.0"?>
<yandex>
  <logger><level>warning</level><log>)" << dir << R"(/server.log</log><errorlog>)" << dir << R"(/error.log</errorlog></logger>
  <http_port>)" << HttpPort << R"(</http_port>
  <tcp_port>)" << TcpPort << R"(</tcp_port>
  <listen_host>127.0.0.1</listen_host>
  <path>)" << dir << R"(/data/</path>
  <tmp_path>)" << dir << R"(/tmp/</tmp_path>
  <user_files_path>)" << dir << R"(/files/</user_files_path>
  <format_schema_path>)" << dir << R"(/schema/</format_schema_path>
  <mark_cache_size>268435456</mark_cache_size>
  <uncompressed_cache_size>268435456</uncompressed_cache_size>
  <users_config>)" << dir << R"(/users.xml</users_config>
  <default_profile>default</default_profile>
  <default_database>default</default_database>
  <timezone>UTC</timezone>
  <remote_servers>
    <two_local_shards>
      <shard><replica><host>127.0.0.1</host><port>)" << TcpPort << R"(</port><default_database>shard1</default_database></replica></shard>
      <shard><replica><host>127.0.0.1</host><port>)" << TcpPort << R"(</port><default_database>shard2</default_database></replica></shard>
    </two_local_shards>
  </remote_servers>
</yandex>
)";
        std::ofstream(Folder / "users.xml") << R"(<?xml version="1.0"?>
<yandex>
  <profiles><default><max_memory_usage>4000000000</max_memory_usage></default></profiles>
  <users>
    <default><password></password><networks><ip>127.0.0.1</ip></networks><profile>default</profile><quota>default</quota></default>
    <reader><password>)" << kPassword << R"(</password><networks><ip>127.0.0.1</ip></networks><profile>default</profile><quota>default</quota></reader>
  </users>
  <quotas><default><interval><duration>3600</duration><queries>0</queries><errors>0</errors><result_rows>0</result_rows><read_rows>0</read_rows><execution_time>0</execution_time></interval></default></quotas>
</yandex>
)";
        const std::string config = "--config-file=" + (Folder / "config.xml");
        const std::string out = Folder / "console.log";
        Pid = ::fork();
        // In the child: PR_SET_PDEATHSIG kills the server if the test program dies, and stdout and
        // stderr go to console.log when it opens. Exit code 127 means the exec failed, which the
        // parent's poll then sees as an exited child.
        if (Pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::execl(kProgram, kProgram, config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // On timeout the constructor returns with Ready false but Pid still set, so the destructor
        // still stops the process.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < until) {
            try {
                // Any client error, such as a refused connection while the server starts, only
                // means it is not ready yet.
                Client().Query("SELECT 1");
                Ready = true;
                return;
            } catch (const EClickHouseError&) {
                int status = 0;
                // Reaping an exited child ends the wait at once instead of after a minute, and Pid
                // -1 keeps later code from signalling a pid that has already been reaped.
                if (::waitpid(Pid, &status, WNOHANG) == Pid) {
                    Pid = -1;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    }
    // SIGTERM lets the server shut down in order; after 300 polls of 50 ms, which is 15 seconds,
    // it is killed and waited for without a limit.
    ~TPrivateClickHouse() {
        if (Pid <= 0) return;
        ::kill(Pid, SIGTERM);
        for (int i = 0; i < 300; ++i) {
            if (::waitpid(Pid, nullptr, WNOHANG) == Pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
    }
    // A copy would stop and reap the same child a second time.
    TPrivateClickHouse(const TPrivateClickHouse&) = delete;
    TPrivateClickHouse& operator=(const TPrivateClickHouse&) = delete;

    // The address uses the HTTP port on loopback; with no arguments it logs in as the default user
    // with an empty password.
    TClickHouseServer Server(const std::string& user = "default", const std::string& password = "") const {
        TClickHouseServer s;
        s.Host = "127.0.0.1";
        s.Port = HttpPort;
        s.User = user;
        s.Password = password;
        return s;
    }
    TClickHouseClient Client(double timeout = 60) const { return TClickHouseClient(Server(), timeout); }
    std::string Url(const std::string& table, const std::string& rest) const {
        return "clickhouse://127.0.0.1:" + std::to_string(HttpPort) + "/default." + table + "?" + rest;
    }
    // Stops the server now, as if it went down.
    void Stop() {
        // SIGKILL gives the server no grace. Pid -1 makes this method and the destructor return
        // early afterwards.
        if (Pid <= 0) return;
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
        Pid = -1;
    }

    // The folder is created before the constructor body writes the configuration into it.
    TTempFolder Folder{"plotvane-clickhouse"};
    // TcpPort is used in the configuration, as the server's native port and as the port of both
    // shard replicas.
    int HttpPort = 0, TcpPort = 0;
    bool Ready = false;

private:
    // Binding to port 0 of the loopback address lets the kernel assign a free port, which
    // getsockname then reads back.
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(s);
        return ntohs(a.sin_port);
    }
    // -1 stands for no child to stop: after a failed fork, after reaping or after Stop.
    pid_t Pid = -1;
};

}  // namespace plotvane::test
