/*
 * Makes test keys and certificates by running the openssl command line and judging each run by its
 * exit status. MakeCertificate does all its work through Openssl, in one run for a self-signed
 * certificate and in two, request then signature, for one from the authority, which needs ca.pem
 * and ca.key in the folder beforehand.
 */
#include "tests/support/Certificates.h"

#include <chrono>
#include <fstream>
#include <sys/wait.h>

#include "tests/support/SpawnLogged.h"

namespace tovi::test {

bool Openssl(const std::filesystem::path& dir, std::vector<std::string> args)
{
    // The program's own name leads the argument list; the path to run is passed separately.
    args.insert(args.begin(), "openssl");
    const pid_t pid = SpawnLogged("/usr/bin/openssl", args, {}, (dir / "openssl.log").string(), true);
    if (pid < 0)
        return false;
    const int status = WaitOrKill(pid, std::chrono::seconds(60));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MakeCertificate(const std::filesystem::path& dir, const std::string& name, const std::string& altName,
    bool selfSigned, int days)
{
    const std::string key = (dir / (name + ".key")).string();
    const std::string pem = (dir / (name + ".pem")).string();
    const std::string ext = (dir / (name + ".ext")).string();
    // The signing request names only the CN, so the signing run takes the alternative name from
    // this file.
    std::ofstream(ext) << "subjectAltName=" << altName << "\n";
    if (selfSigned)
        return Openssl(dir,
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                key, "-out", pem, "-days", "2", "-subj", "/CN=" + name, "-addext",
                "subjectAltName=" + altName});
    const std::string csr = (dir / (name + ".csr")).string();
    // The && keeps a failed request from being signed.
    return Openssl(dir,
               {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
                   "-out", csr, "-subj", "/CN=" + name})
        && Openssl(dir,
            {"x509", "-req", "-in", csr, "-CA", (dir / "ca.pem").string(), "-CAkey",
                (dir / "ca.key").string(), "-CAcreateserial", "-out", pem, "-days", std::to_string(days),
                "-extfile", ext});
}

} // namespace tovi::test
