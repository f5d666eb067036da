// Times exec to the first mapped top-level window of a program, and its peak
// memory, over repeated runs; several programs are measured in turns so that
// they meet the same conditions. Needs an X display (no window manager, so
// that the map is seen on the root window directly).
//
//   startup_bench RUNS PROGRAM [PROGRAM...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Sample {
    double milliseconds = 0;
    long peakKilobytes = 0;
};

bool RunOnce(xcb_connection_t* connection, const char* program, Sample& sample) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child < 0) {
        return false;
    }
    bool mapped = false;
    const auto deadline = start + std::chrono::seconds(20);
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (event == nullptr) {
            if (xcb_connection_has_error(connection)) {
                break;
            }
            usleep(50);
            continue;
        }
        if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            mapped = !map->override_redirect;
        }
        free(event);
    }
    const auto end = std::chrono::steady_clock::now();
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    sample.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    // glibc declares ru_maxrss inside a union for the sake of old ABIs.
    sample.peakKilobytes = usage.ru_maxrss;  // NOLINT(cppcoreguidelines-pro-type-union-access)
    return mapped;
}

template <class T>
T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS PROGRAM [PROGRAM...]\n", argv[0]);
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startup_bench: cannot open the X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    const int programs = argc - 2;
    std::vector<std::vector<Sample>> samples(programs);
    for (int run = 0; run < runs + 1; ++run) {
        for (int p = 0; p < programs; ++p) {
            Sample sample;
            if (!RunOnce(connection, argv[2 + p], sample)) {
                std::fprintf(stderr, "startup_bench: %s mapped no window\n", argv[2 + p]);
                return 1;
            }
            // The first round only warms the caches: the system's, and a
            // program's own, such as the font Tintwick fitted, so that the
            // rounds counted are starts after the first.
            if (run > 0) {
                samples[p].push_back(sample);
            }
        }
    }
    std::printf("%-40s %14s %14s\n", "program", "map ms (med)", "peak KiB (med)");
    for (int p = 0; p < programs; ++p) {
        std::vector<double> times;
        std::vector<long> peaks;
        for (const Sample& s : samples[p]) {
            times.push_back(s.milliseconds);
            peaks.push_back(s.peakKilobytes);
        }
        std::printf("%-40s %14.1f %14ld\n", argv[2 + p], Median(times), Median(peaks));
    }
    xcb_disconnect(connection);
    return 0;
}
