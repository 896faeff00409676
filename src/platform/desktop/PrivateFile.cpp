/*
 * Reads, replaces and renames whole files through POSIX calls, passing failures back as text built
 * from errno. A write goes to a temporary file beside the target, is synced, closed and renamed
 * over it, and then the folder is synced as well. A failure before or at the rename removes the
 * temporary file and leaves the target as it was.
 */
#include "platform/desktop/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include <fmt/format.h>

namespace platform::desktop {

namespace {

// Reads errno when called, so call it right after the failing step, before another system call can
// change the value.
std::string ErrnoText(const char* what, const std::filesystem::path& p) {
    return fmt::format("{} {}: {}", what, p.string(), std::strerror(errno));
}

bool WriteAll(int fd, const std::string& data) {
    const char* p = data.data();
    size_t left = data.size();
    // write() may take fewer bytes than asked: with 10 bytes left and 4 written, the next round
    // starts 4 bytes on with 6 left.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal arrived before a byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A rename is durable only once the folder entry is on disk. This is best effort: a failure here
// is not reported. A bare file name has an empty parent path, which stands for the current folder.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool PrivateFile::WriteAtomically(const std::filesystem::path& file, const std::string& contents,
                                  std::string* error) {
    std::string pattern = file.string() + ".tmp-XXXXXX";
    // mkostemp writes the chosen name over the six X characters, so it needs a writable buffer
    // ending in a null byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp opens with O_CREAT | O_EXCL and mode 0600.
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = ErrnoText("cannot create a temporary file beside", file);
        return false;
    }
    std::filesystem::path temp(name.data());
    // The chain stops at the first failure, which keeps errno for the message below. The sync must
    // come before the rename, or a power loss could leave the new name on incomplete data.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, contents) && ::fsync(fd) == 0;
    if (!ok && error) *error = ErrnoText("cannot write", temp);
    // The descriptor is closed in either case, but a close error is reported only when no earlier
    // step failed.
    if (::close(fd) != 0 && ok) {
        ok = false;
        if (error) *error = ErrnoText("cannot close", temp);
    }
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0) {
        ok = false;
        if (error) *error = ErrnoText("cannot replace", file);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(file.parent_path());
    return true;
}

std::optional<std::string> PrivateFile::Read(const std::filesystem::path& file,
                                             std::string* error) {
    if (error) error->clear();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = ErrnoText("cannot open", file);
        return std::nullopt;
    }
    std::ostringstream out;
    // An empty file inserts nothing and sets the fail bit on `out` alone, so the result is an
    // empty string, not std::nullopt.
    out << in.rdbuf();
    if (in.bad()) {
        if (error) *error = ErrnoText("cannot read", file);
        return std::nullopt;
    }
    return out.str();
}

std::optional<std::filesystem::path> PrivateFile::MoveAside(const std::filesystem::path& file,
                                                            std::string* error) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string base = fmt::format("{}.corrupt-{}", file.string(), stamp);
    std::error_code ec;
    // Tries the plain stamped name, then the suffixes -1 to -99. rename() would silently replace
    // an existing target, hence the check first.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path target = attempt == 0 ? base : fmt::format("{}-{}", base, attempt);
        if (std::filesystem::exists(target, ec)) continue;
        if (::rename(file.c_str(), target.c_str()) == 0) {
            SyncFolder(file.parent_path());
            return target;
        }
        if (error) *error = ErrnoText("cannot rename", file);
        return std::nullopt;
    }
    if (error) *error = fmt::format("no free name to move {} aside", file.string());
    return std::nullopt;
}

}  // namespace platform::desktop
