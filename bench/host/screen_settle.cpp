// Watches an X screen from the exec of a program until what it shows settles, and reports when it
// first showed the frame it then keeps. Frames are taken whenever the X server reports damage, reduced
// to 4x4-pixel block averages, and compared within a tolerance (a blinking caret or a slow glow is not
// a change). Used by the start-up benchmark and by end-to-end checks of what the first frames show.
//
//   screen_settle [--quiet-ms N] [--timeout-ms N] [--tolerance F] [--frames] [--save DIR] -- program
//   [args...] screen_settle --watch [options]     watches without starting anything: prints "watching" once
//   the
//                                       first frame is taken; times count from then
//
// Prints one JSON line: {"settledMs":..,"lastChangeMs":..,"frames":..,"timedOut":..}; with --frames,
// first one line per frame: {"frame":i,"ms":..,"light":fraction of light blocks,"dark":fraction of dark
// blocks}.
// --save DIR writes the first and the kept frame (block averages) as PPM files.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 4;
constexpr int kChannelSlack = 24;  // per block and channel: below this a block counts as unchanged

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Frame {
    double ms = 0;
    std::vector<std::uint8_t> rgb;  // block averages, row by row
};

struct Options {
    double quiet_ms = 2500;
    double timeout_ms = 60000;
    double tolerance = 0.003;  // share of blocks that may differ between two "equal" frames
    bool frames = false;
    bool watch = false;
    std::string save_dir;
    std::vector<char*> command;
};

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        auto number = [&](double& out) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            out = std::strtod(argv[++i], &end);
            return end != nullptr && *end == '\0' && out >= 0;
        };
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--quiet-ms") {
            if (!number(o.quiet_ms)) return std::nullopt;
        } else if (a == "--timeout-ms") {
            if (!number(o.timeout_ms)) return std::nullopt;
        } else if (a == "--tolerance") {
            if (!number(o.tolerance)) return std::nullopt;
        } else if (a == "--frames") {
            o.frames = true;
        } else if (a == "--watch") {
            o.watch = true;
        } else if (a == "--save" && i + 1 < argc) {
            o.save_dir = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    for (; i < argc; ++i) o.command.push_back(argv[i]);
    if (o.command.empty() != o.watch) return std::nullopt;
    if (!o.watch) o.command.push_back(nullptr);
    return o;
}

class Grabber {
  public:
    Grabber(Display* display, int width, int height) : display_(display), width_(width), height_(height) {
        int screen = DefaultScreen(display_);
        if (XShmQueryExtension(display_)) {
            image_ = XShmCreateImage(display_, DefaultVisual(display_, screen),
                                     static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap, nullptr,
                                     &shm_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
            if (image_ != nullptr) {
                shm_.shmid = shmget(
                    IPC_PRIVATE,
                    static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height_),
                    IPC_CREAT | 0600);
                shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
                shm_.readOnly = False;
                if (shm_.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(display_, &shm_)) {
                    XDestroyImage(image_);
                    image_ = nullptr;
                } else {
                    XSync(display_, False);
                    shmctl(shm_.shmid, IPC_RMID, nullptr);
                }
            }
        }
    }
    ~Grabber() {
        if (image_ != nullptr) {
            XShmDetach(display_, &shm_);
            XDestroyImage(image_);
            shmdt(shm_.shmaddr);
        }
    }
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    // Block averages of the whole root window.
    std::vector<std::uint8_t> grab() {
        Window root = DefaultRootWindow(display_);
        XImage* image = nullptr;
        bool owned = false;
        if (image_ != nullptr && XShmGetImage(display_, root, image_, 0, 0, AllPlanes)) {
            image = image_;
        } else {
            image = XGetImage(display_, root, 0, 0, static_cast<unsigned>(width_),
                              static_cast<unsigned>(height_), AllPlanes, ZPixmap);
            owned = true;
        }
        std::vector<std::uint8_t> out;
        if (image == nullptr) return out;
        int bw = width_ / kBlock;
        int bh = height_ / kBlock;
        // XGetPixel per pixel is slow; the usual 32-bit little-endian layout is read directly.
        bool fast = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        out.resize(static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh) * 3);
        for (int by = 0; by < bh; ++by) {
            for (int bx = 0; bx < bw; ++bx) {
                unsigned sum[3] = {0, 0, 0};
                for (int y = by * kBlock; y < (by + 1) * kBlock; ++y) {
                    for (int x = bx * kBlock; x < (bx + 1) * kBlock; ++x) {
                        unsigned long p =
                            fast ? *reinterpret_cast<const std::uint32_t*>(
                                       image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line +
                                       static_cast<std::ptrdiff_t>(x) * 4)
                                 : XGetPixel(image, x, y);
                        sum[0] += static_cast<unsigned>((p >> 16) & 0xff);
                        sum[1] += static_cast<unsigned>((p >> 8) & 0xff);
                        sum[2] += static_cast<unsigned>(p & 0xff);
                    }
                }
                std::size_t at = (static_cast<std::size_t>(by) * static_cast<std::size_t>(bw) +
                                  static_cast<std::size_t>(bx)) *
                                 3;
                for (std::size_t c = 0; c < 3; ++c)
                    out[at + c] = static_cast<std::uint8_t>(sum[c] / (kBlock * kBlock));
            }
        }
        if (owned) XDestroyImage(image);
        return out;
    }

    int block_width() const { return width_ / kBlock; }
    int block_height() const { return height_ / kBlock; }

  private:
    Display* display_;
    int width_;
    int height_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
};

bool equal_within(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, double tolerance) {
    if (a.size() != b.size() || a.empty()) return false;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.size(); i += 3) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(static_cast<int>(a[i + c]) - static_cast<int>(b[i + c])) > kChannelSlack) {
                ++differing;
                break;
            }
        }
    }
    return static_cast<double>(differing) <= tolerance * static_cast<double>(a.size() / 3);
}

// Shares of blocks that are light (luma above 200) and dark (below 60).
std::pair<double, double> light_and_dark(const std::vector<std::uint8_t>& rgb) {
    std::size_t light = 0;
    std::size_t dark = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        double luma = 0.299 * rgb[i] + 0.587 * rgb[i + 1] + 0.114 * rgb[i + 2];
        if (luma > 200) ++light;
        if (luma < 60) ++dark;
    }
    double blocks = static_cast<double>(rgb.size() / 3);
    return {static_cast<double>(light) / blocks, static_cast<double>(dark) / blocks};
}

void save_ppm(const std::string& file, const std::vector<std::uint8_t>& rgb, int width, int height) {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

void stop(pid_t child) {
    if (kill(-child, SIGTERM) != 0) kill(child, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (child > 0 && waitpid(child, nullptr, WNOHANG) == child) {
            kill(-child, SIGKILL);  // helpers left in its group
            return;
        }
        usleep(50000);
    }
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(
            stderr,
            "usage: screen_settle [--quiet-ms N] [--timeout-ms N] [--tolerance F] [--frames] [--save DIR] "
            "(-- program [args...] | --watch)\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_settle: cannot open the display\n");
        return 1;
    }
    int damage_event = 0;
    int damage_error = 0;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
        std::fprintf(stderr, "screen_settle: the X server has no DAMAGE extension\n");
        return 1;
    }
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    // Held in an optional so that its shared memory is detached while the display is still open.
    std::optional<Grabber> held_grabber(std::in_place, display, attributes.width, attributes.height);
    Grabber& grabber = *held_grabber;
    Damage damage = XDamageCreate(display, root, XDamageReportNonEmpty);
    XSync(display, False);

    std::vector<Frame> frames;
    frames.push_back({0, grabber.grab()});
    double start = now_ms();
    pid_t child = -1;
    if (options->watch) {
        std::printf("watching\n");
        std::fflush(stdout);
    } else {
        child = fork();
        if (child == 0) {
            setpgid(0, 0);
            execvp(options->command[0], options->command.data());
            std::fprintf(stderr, "screen_settle: cannot run %s\n", options->command[0]);
            _exit(127);
        }
        if (child < 0) {
            std::perror("screen_settle: fork");
            return 1;
        }
        setpgid(child, child);
    }

    double last_change = 0;
    bool timed_out = false;
    bool exited = false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        double elapsed = now_ms() - start;
        if (elapsed > options->timeout_ms) {
            timed_out = true;
            break;
        }
        // Settled: a change was seen and nothing changed for the quiet time since.
        if (last_change > 0 && elapsed - last_change >= options->quiet_ms) break;
        if (child > 0 && waitpid(child, nullptr, WNOHANG) == child) {
            exited = true;  // what a program that ended left on the screen is not its start-up
            break;
        }
        if (XPending(display) == 0) {
            poll(&fd, 1, 50);
            if (XPending(display) == 0) continue;
        }
        double seen = now_ms() - start;
        bool damaged = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == damage_event + XDamageNotify) damaged = true;
        }
        if (!damaged) continue;
        XDamageSubtract(display, damage, None, None);
        auto rgb = grabber.grab();
        if (equal_within(rgb, frames.back().rgb, 0)) continue;  // the same picture again
        frames.push_back({seen, std::move(rgb)});
        if (!equal_within(frames.back().rgb, frames[frames.size() - 2].rgb, options->tolerance))
            last_change = seen;
    }
    if (child > 0 && !exited) stop(child);

    // The first frame from which on every frame equals the kept one within the tolerance.
    const auto& kept = frames.back().rgb;
    std::size_t first = frames.size() - 1;
    while (first > 0 && equal_within(frames[first - 1].rgb, kept, options->tolerance)) --first;
    if (options->frames) {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            auto [light, dark] = light_and_dark(frames[i].rgb);
            std::printf("{\"frame\":%zu,\"ms\":%.1f,\"light\":%.4f,\"dark\":%.4f}\n", i, frames[i].ms, light,
                        dark);
        }
    }
    if (!options->save_dir.empty()) {
        save_ppm(options->save_dir + "/first.ppm", frames[frames.size() > 1 ? 1 : 0].rgb,
                 grabber.block_width(), grabber.block_height());
        save_ppm(options->save_dir + "/kept.ppm", kept, grabber.block_width(), grabber.block_height());
    }
    std::printf("{\"settledMs\":%.1f,\"lastChangeMs\":%.1f,\"frames\":%zu,\"timedOut\":%s,\"exited\":%s}\n",
                frames[first].ms, last_change, frames.size(), timed_out ? "true" : "false",
                exited ? "true" : "false");
    std::fflush(stdout);
    XDamageDestroy(display, damage);
    held_grabber.reset();
    XCloseDisplay(display);
    return 0;
}
