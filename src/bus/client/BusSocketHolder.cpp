/*
 * Tells whether a process owns a given listening local socket by joining two views that /proc
 * offers. SocketsOf gathers the socket inodes among the process's open files, and
 * HoldsListeningSocket then looks in the system-wide socket table for a listening entry with one
 * of those inodes and the endpoint's name. Whatever cannot be read or parsed counts as not held,
 * so the answer is true only on a full match.
 */
#include "bus/client/BusSocketHolder.h"

#include <dirent.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tintwick {
namespace {

// The flag of a listening socket in the kernel's table of local sockets.
constexpr unsigned long kListening = 1ul << 16;

// The inodes of the sockets among the open files of `pid`.
std::unordered_set<std::uint64_t> SocketsOf(pid_t pid) {
    std::unordered_set<std::uint64_t> sockets;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* files = opendir(folder.c_str());
    if (!files) {
        return sockets;
    }
    constexpr std::string_view kPrefix = "socket:[";
    while (const dirent* entry = readdir(files)) {
        char target[64];
        // readlinkat adds no NUL, so only the returned length bounds the text. Entries that are
        // not links, such as "." and "..", fail here and are skipped.
        const ssize_t length = readlinkat(dirfd(files), entry->d_name, target, sizeof target - 1);
        if (length <= 0) {
            continue;
        }
        const std::string_view link(target, std::size_t(length));
        if (!link.starts_with(kPrefix) || !link.ends_with(']')) {
            continue;
        }
        std::uint64_t inode = 0;
        // For "socket:[4711]" the size is 13 and the four characters from index 8 are read;
        // "socket:[]" has size 9 and is refused.
        bool digits = link.size() > kPrefix.size() + 1;
        for (const char c : link.substr(kPrefix.size(), link.size() - kPrefix.size() - 1)) {
            digits = digits && c >= '0' && c <= '9';
            inode = inode * 10 + std::uint64_t(c - '0');
        }
        if (digits) {
            sockets.insert(inode);
        }
    }
    closedir(files);
    return sockets;
}

}  // namespace

bool HoldsListeningSocket(pid_t pid, const DirectEndpoint& endpoint) {
    const std::unordered_set<std::uint64_t> held = SocketsOf(pid);
    if (held.empty()) {
        return false;
    }
    // The table names an abstract socket with a leading '@'.
    const std::string name = endpoint.abstract ? "@" + endpoint.path : endpoint.path;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);  // the column heads
    while (std::getline(table, line)) {
        // Slot: references protocol flags type state inode [name]
        unsigned long flags = 0;
        std::uint64_t inode = 0;
        int end = 0;
        // Skipped fields do not count, nor does %n, so a full match gives 2. `end` is then the
        // offset just past the inode.
        if (std::sscanf(line.c_str(), "%*s %*x %*x %lx %*x %*x %" SCNu64 "%n", &flags, &inode,
                        &end) != 2) {
            continue;
        }
        // A socket without a name has a line that ends at the inode, which the length test catches
        // before the line is indexed.
        if (!(flags & kListening) || !held.contains(inode) || std::size_t(end) >= line.size() ||
            line[std::size_t(end)] != ' ') {
            continue;
        }
        // The rest of the line is compared whole, so a name with blanks in it still matches.
        if (std::string_view(line).substr(std::size_t(end) + 1) == name) {
            return true;
        }
    }
    return false;
}

}  // namespace tintwick
