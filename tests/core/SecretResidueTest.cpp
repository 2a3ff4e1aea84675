// SPDX-License-Identifier: GPL-3.0-or-later
// What a login leaves in memory: with the master password read from its file, the key
// derived from it, the site's password deciphered and sent to a server, the process's
// whole readable memory is searched for each of the three. None may lie anywhere but in
// the secret type's own pages, which are left out of core files.
#include "TempStore.h"
#include "cipher/Diamond.h"
#include "core/StoreLayout.h"
#include "core/key/ConsoleMasterPassword.h"
#include "core/key/NewProfileKey.h"
#include "core/key/ProfileKey.h"
#include "core/key/ProfileKeyChange.h"
#include "core/sites/SiteLogin.h"
#include "core/sites/SitesAccessor.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"
#include "platform/system/SecretBytes.h"

#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <sstream>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Letters from the system's random source, made in place: a literal would lie in the
// test program's own image.
SecretBytes randomWord(size_t length) {
    std::random_device random;
    SecretBytes word;
    for (size_t i = 0; i < length; ++i)
        word.append(char('a' + random() % 26));
    return word;
}

struct Mapping {
    uintptr_t start = 0, end = 0;
    bool readable = false;
    bool leftOutOfCores = false; // VmFlags "dd"
    std::string name;
};

std::vector<Mapping> mappings() {
    std::vector<Mapping> all;
    std::ifstream smaps("/proc/self/smaps");
    for (std::string line; std::getline(smaps, line);) {
        Mapping m;
        char dash = 0;
        std::string perms;
        std::istringstream fields(line);
        if (fields >> std::hex >> m.start >> dash >> m.end >> perms && dash == '-') {
            m.readable = perms[0] == 'r';
            std::string skip;
            fields >> skip >> skip >> skip;
            std::getline(fields >> std::ws, m.name);
            all.push_back(m);
        } else if (line.rfind("VmFlags:", 0) == 0 && !all.empty()) {
            all.back().leftOutOfCores = (line + " ").find(" dd ") != std::string::npos;
        }
    }
    return all;
}

struct Needle {
    const char* what;
    SecretBytes bytes;
};

// Pieces of secret, 10 bytes long, one every third byte: any run of 12 of its bytes holds
// one, so a copy is found also when a freed block's first bytes were reused, or when only
// one cipher block of it was left on the stack.
void addPieces(std::vector<Needle>& needles, const char* what, const SecretBytes& secret) {
    constexpr size_t kPiece = 10;
    for (size_t at = 0; at + kPiece <= secret.size(); at += 3)
        needles.push_back({what, SecretBytes(secret.view().substr(at, kPiece))});
}

// Where the process's readable memory holds a needle, outside pages left out of core
// files (one place a needle and mapping). The reading buffer is such a page itself, so
// what it read is not found again.
std::vector<std::string> placesHolding(const std::vector<Needle>& needles) {
    constexpr size_t kChunk = 1 << 20;
    char* buffer = static_cast<char*>(
        ::mmap(nullptr, kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (buffer == MAP_FAILED) return {"no buffer to read memory into"};
    ::madvise(buffer, kChunk, MADV_DONTDUMP);
    const int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    std::vector<std::string> places;
    size_t longest = 0;
    for (const Needle& n : needles)
        longest = std::max(longest, n.bytes.size());
    for (const Mapping& m : mappings()) {
        if (!m.readable || m.leftOutOfCores || m.name == "[vvar]" || m.name == "[vsyscall]") continue;
        // Chunks overlap by a needle's length, so one across their border is found too.
        for (uintptr_t at = m.start; at < m.end; at += kChunk - longest) {
            const size_t want = std::min<size_t>(kChunk, m.end - at);
            const ssize_t got = ::pread(memory, buffer, want, off_t(at));
            if (got <= 0) break;
            for (const Needle& n : needles)
                if (const void* hit = ::memmem(buffer, size_t(got), n.bytes.data(), n.bytes.size())) {
                    std::ostringstream place;
                    place << n.what << " in " << (m.name.empty() ? "anonymous memory" : m.name) << " at 0x"
                          << std::hex << at + uintptr_t(static_cast<const char*>(hit) - buffer);
                    places.push_back(place.str());
                }
            if (size_t(got) < kChunk) break;
        }
    }
    ::close(memory);
    ::munmap(buffer, kChunk);
    return places;
}

// A server in a child process, with memory of its own: it takes one login and answers
// 230 only to the expected password. Its exit code says whether it got it.
class ForkedFtpServer {
public:
    explicit ForkedFtpServer(const SecretBytes& password) {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        pid_ = ::fork();
        if (pid_ == 0) ::_exit(serve(listener, password));
        ::close(listener);
    }
    ~ForkedFtpServer() {
        if (pid_ > 0 && status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    int port() const { return port_; }
    // 0 when the expected password came; waits for the child to end.
    int exitCode() {
        if (pid_ > 0 && status_ < 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 99;
        }
        return status_;
    }

private:
    // Only system calls here: the child of a process with threads may do no more.
    static int serve(int listener, const SecretBytes& password) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) return 2;
        const auto say = [client](const char* reply) { return ::write(client, reply, ::strlen(reply)) > 0; };
        say("220 ready\r\n");
        char line[512];
        size_t used = 0;
        int outcome = 3;
        for (;;) {
            const ssize_t n = ::read(client, line + used, sizeof line - used);
            if (n <= 0) return outcome;
            used += size_t(n);
            char* end;
            while ((end = static_cast<char*>(::memchr(line, '\n', used)))) {
                const size_t length = size_t(end - line) + 1;
                if (::strncmp(line, "USER ", 5) == 0) say("331 password\r\n");
                if (::strncmp(line, "PASS ", 5) == 0) {
                    const bool right = length == 5 + password.size() + 2 &&
                                       ::memcmp(line + 5, password.data(), password.size()) == 0;
                    outcome = right ? 0 : 4;
                    say(right ? "230 in\r\n" : "530 no\r\n");
                }
                if (::strncmp(line, "QUIT", 4) == 0) {
                    say("221 bye\r\n");
                    return outcome;
                }
                ::memmove(line, line + length, used - length);
                used -= length;
            }
        }
    }

    pid_t pid_ = -1;
    int port_ = 0;
    int status_ = -1;
};

const char* const kSites = "Kolvenbra\\SiTES";

void saveSite(const SecretBytes& password, int port) {
    using namespace StoreLayout;
    TRegIniFile sites(kSites);
    sites.WriteString("alpha", kHostName, "127.0.0.1");
    sites.WriteString("alpha", kPort, std::to_string(port));
    sites.WriteString("alpha", kLogIn, "bob");
    sites.WriteString("alpha", kPassWord, TDiamond(kDefaultProfileKey).EncipherString(password.view()));
}

// The master password in a file only its owner may read, as zefrun-cli takes it.
std::string masterPasswordFile(const QTemporaryDir& dir, const SecretBytes& master) {
    const std::string path = dir.filePath("master").toStdString();
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = file >= 0 && ::write(file, master.data(), master.size()) == ssize_t(master.size()) &&
                         ::write(file, "\n", 1) == 1;
    if (file >= 0) ::close(file);
    return written ? path : std::string();
}

} // namespace

TEST(SecretResidue, ALoginUnderAMasterPasswordLeavesNoSecretOutsideItsPages) {
    TempStore temp;
    QTemporaryDir dir;
    const SecretBytes sitePassword = randomWord(30);
    const SecretBytes master = randomWord(33);
    ForkedFtpServer server(sitePassword);
    ASSERT_GT(server.port(), 0);
    saveSite(sitePassword, server.port());
    ChangeProfileKey(UnprotectedKey(), NewMasterKey(master));
    const std::string file = masterPasswordFile(dir, master);
    ASSERT_FALSE(file.empty());
    {
        const KeyInForce key = ProfileKeyInForce(ConsoleMasterPassword(file));
        ASSERT_EQ(key.protection.kind, Protection::MasterPassword);
        const TDiamond cipher(key.key.view());
        const std::unique_ptr<TRegIniFile> sites = OpenSitesAccessor(false);
        TNMFTP ftp;
        ASSERT_TRUE(LoadSiteIntoClient(
            ftp, cipher, "alpha", [&]() -> TRegIniFile& { return *sites; },
            [](const PinCheck&, const QSslCertificate&, const QList<QSslError>&) { return false; }));
        ftp.Connect();
        ASSERT_TRUE(ftp.Connected());
        std::vector<Needle> needles;
        addPieces(needles, "the site's password", sitePassword);
        addPieces(needles, "the master password", master);
        addPieces(needles, "the derived key", key.key);
        EXPECT_EQ(placesHolding(needles), std::vector<std::string>());
        ftp.Disconnect();
    }
    EXPECT_EQ(server.exitCode(), 0) << "the server did not get the site's password";
}
