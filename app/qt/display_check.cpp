#include "display_check.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

namespace nerlo::qt {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Connects to a Unix socket by path, in the abstract namespace when abstract is set, as X clients do.
bool socketAnswers(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) {
        return false;
    }
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    const bool connected = connect(descriptor, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    close(descriptor);
    return connected;
}

bool xServerAvailable() {
    const std::string display = environment("DISPLAY");
    if (display.empty()) {
        return false;
    }
    // A local display ":N", ":N.S" or "unix:N" listens on /tmp/.X11-unix/XN.
    static const std::regex local(R"(^(unix)?:([0-9]+)(\.[0-9]+)?$)");
    std::smatch match;
    if (!std::regex_match(display, match, local)) {
        return true; // a remote or otherwise named display: Qt tells if it cannot connect
    }
    const std::string socket = "/tmp/.X11-unix/X" + match[2].str();
    return socketAnswers(socket, true) || socketAnswers(socket, false);
}

bool waylandAvailable() {
    std::string socket = environment("WAYLAND_DISPLAY");
    if (socket.empty()) {
        return false;
    }
    if (socket.front() != '/') {
        const std::string runtimeDir = environment("XDG_RUNTIME_DIR");
        if (runtimeDir.empty()) {
            return false;
        }
        socket = runtimeDir + "/" + socket;
    }
    struct stat status {};
    return stat(socket.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

} // namespace

bool displayAvailable() {
    const std::string platform = environment("QT_QPA_PLATFORM");
    if (platform.rfind("xcb", 0) == 0) {
        return xServerAvailable();
    }
    if (platform.rfind("wayland", 0) == 0) {
        return waylandAvailable();
    }
    if (!platform.empty()) {
        return true; // offscreen, vnc, eglfs and the like need no display server
    }
    return waylandAvailable() || xServerAvailable();
}

} // namespace nerlo::qt
