// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixture.h"

#include "cipher/Diamond.h"
#include "core/key/ProfileKey.h"
#include "platform/registry/RegIniFile.h"

#include <algorithm>

namespace {
// Fills the store with sites, runs the program on it and cuts the output and the server's log into
// lines to compare. Saving, reading back, damaging and erasing all go through this one path, with
// the site's name as the section.
const char* const kSitesPath = "Kolvenbra\\SiTES";
} // namespace

void CliTest::save(const std::string& name, SiteToSave site) {
    TDiamond cipher;
    cipher.SetKey(ReadProfileCipherKey());
    TRegIniFile sites(kSitesPath);
    sites.WriteString(name, "HostName", site.host);
    sites.WriteString(name, "Port", std::to_string(site.port ? site.port : server.port()));
    sites.WriteString(name, "LogIn", site.login);
    sites.WriteString(name, "PassWord", cipher.EncipherString(site.password));
    // An unset option writes no value at all, which differs from writing an empty one.
    if (site.security) sites.WriteString(name, "Security", *site.security);
    if (site.pin) sites.WriteString(name, "CertSHA256", *site.pin);
}

void CliTest::erase(const std::string& site) {
    TRegIniFile(kSitesPath).EraseSection(site);
}

std::string CliTest::stored(const std::string& site, const std::string& ident) {
    return TRegIniFile(kSitesPath).ReadString(site, ident, "<missing>");
}

void CliTest::damagePassword(const std::string& site) {
    std::string password = stored(site, "PassWord");
    // The flip is an XOR, so a second call for the same site restores the password.
    password[3] ^= 0x40;
    TRegIniFile(kSitesPath).WriteString(site, "PassWord", password);
}

ProgramResult CliTest::cli(const QStringList& args, const QByteArray& input) {
    return runProgram(ZEFRUN_CLI_BINARY, args, input);
}

std::vector<std::string> CliTest::sentAfterLogin() const {
    const std::vector<std::string>& all = server.received();
    // Takes the first PASS in the whole log, so a later session's login commands count as sent.
    // With no PASS the result is empty.
    auto pass =
        std::find_if(all.begin(), all.end(), [](const std::string& l) { return l.rfind("PASS ", 0) == 0; });
    return pass == all.end() ? std::vector<std::string>() : std::vector<std::string>(pass + 1, all.end());
}

Lines linesOf(const std::string& output) {
    Lines lines;
    size_t start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(output.substr(start, end - start));
    // Keeps a last line without a line end: "a\nb" gives two lines, and "a\n" gives one.
    if (start < output.size()) lines.push_back(output.substr(start));
    return lines;
}

Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
