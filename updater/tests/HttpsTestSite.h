// A loopback HTTPS site for the message page's tests: a test certificate authority, made for
// the test and trusted only in the certificate store of a HOME of the test's own
// ("<home>/.pki/nssdb", the store the web engine reads), a server certificate it signed for
// 127.0.0.1, and the folder served by https_server.py. With trusted false the server's
// certificate is a self-signed one that no store trusts.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "TestUtil.h"

namespace updater_test {

// The programs the site needs: openssl, certutil (libnss3-tools) and python3.
inline bool HttpsTestSiteAvailable()
{
    return RunShell("command -v openssl >/dev/null && command -v certutil >/dev/null && test -x /usr/bin/python3") == 0;
}

class HttpsTestSite
{
public:
    // Serves the folder; the keys and the store go into work (a folder of the test's own).
    HttpsTestSite(const std::string& folder, const std::string& work, const std::string& home, bool trusted = true)
    {
        const std::string q = "'" + work + "'";
        std::string make =
            "set -e; cd " + q + "; "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj '/CN=Mivo test CA'"
            " -addext 'basicConstraints=critical,CA:TRUE' -addext 'keyUsage=critical,keyCertSign,cRLSign' 2>/dev/null; "
            "openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj '/CN=127.0.0.1' 2>/dev/null; "
            "printf 'subjectAltName=IP:127.0.0.1\\nbasicConstraints=CA:FALSE\\nextendedKeyUsage=serverAuth\\n' >ext.cnf; "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2"
            " -extfile ext.cnf 2>/dev/null; "
            "openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.pem -days 2 -subj '/CN=127.0.0.1'"
            " -addext 'subjectAltName=IP:127.0.0.1' 2>/dev/null; "
            "mkdir -p '" + home + "/.pki/nssdb'; "
            "certutil -N -d 'sql:" + home + "/.pki/nssdb' --empty-password; "
            "certutil -A -d 'sql:" + home + "/.pki/nssdb' -n 'Mivo test CA' -t 'C,,' -i ca.pem";
        if (RunShell(make) != 0)
            return;
        const std::string cert = work + (trusted ? "/server.pem" : "/other.pem");
        const std::string key = work + (trusted ? "/server.key" : "/other.key");
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            const std::string script = std::string(MIVO_UPDATER_TEST_DIR) + "/https_server.py";
            ::execl("/usr/bin/python3", "python3", script.c_str(), folder.c_str(), cert.c_str(), key.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        char buf[32] = {};
        ssize_t got = 0;
        while (got < static_cast<ssize_t>(sizeof buf) - 1 && ::read(out[0], buf + got, 1) == 1 && buf[got] != '\n')
            ++got;
        ::close(out[0]);
        m_port = std::atoi(buf);
    }
    ~HttpsTestSite()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    HttpsTestSite(const HttpsTestSite&) = delete;
    HttpsTestSite& operator=(const HttpsTestSite&) = delete;

    bool Running() const { return m_port > 0; }
    std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(m_port) + path; }

private:
    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace updater_test
