/*
 * Replaces whole files by way of a temporary neighbour, reads whole files back, and moves unwanted
 * files to a spare name. The writer goes through create, write, sync, close and rename in that
 * order, and each failure before the rename's success removes the temporary file and leaves the
 * target alone. Errors come back as return values, with text built from errno where the caller
 * asked for it.
 */
#include "engine/storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace mp {

namespace fs = std::filesystem;

namespace {

// "a/b.dat" gives "a", "b.dat" gives "." and "/b.dat" gives "/", so the result can always be
// opened as a folder name.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Call it straight after the failing system call: a close or unlink in between could overwrite
// errno. It returns false so callers can pass the result on.
bool fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may accept fewer bytes than asked, so the loop goes on from `done`; a call
        // interrupted by a signal is repeated.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

}  // namespace

// The temporary file sits in the target's folder, which keeps the rename within one directory. A
// leftover from an interrupted write is truncated by the next one.
std::string tempPathFor(const std::string& path) { return path + ".tmp"; }

bool writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode, std::string* error) {
    std::string folder = folderOf(path);
    std::error_code ec;
    // The error code is not examined: if the folder could not be made, the open below fails and
    // reports it.
    fs::create_directories(folder, ec);
    std::string temp = tempPathFor(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return fail(error, "cannot create " + temp);
    // An old temp file may have had other permissions.
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0) {
        // The message is built before close and unlink can change errno.
        bool ok = fail(error, "cannot write " + temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return ok;
    }
    if (::close(fd) != 0) {
        bool ok = fail(error, "cannot write " + temp);
        ::unlink(temp.c_str());
        return ok;
    }
    // rename swaps the name in one step, and the data was synced first so that the new name cannot
    // reach the disk ahead of its contents.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        bool ok = fail(error, "cannot replace " + path);
        ::unlink(temp.c_str());
        return ok;
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // The new contents are in place; a failed folder sync only weakens the crash guarantee.
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file gives an empty string, which callers can tell apart from nullopt.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string keepAside(const std::string& path, const std::string& suffix) {
    std::string target;
    std::error_code ec;
    for (int i = 0; i < 10; ++i) {
        // For "a.dat" and suffix "bad" the names tried are "a.dat.bad", "a.dat.bad.1",
        // "a.dat.bad.2" and so on.
        target = path + "." + suffix + (i == 0 ? "" : "." + std::to_string(i));
        if (!fs::exists(target, ec)) break;
    }
    fs::rename(path, target, ec);
    return ec ? "" : target;
}

}  // namespace mp
