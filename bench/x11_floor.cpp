// bench/x11_floor.cpp -- the floor of a standing page: a bare X11 program that shows a 600 x 400
// picture ten times a second with one MIT-SHM put each time and waits in poll() in between. The
// standing-page benchmark holds the player's processor time against this program's.
//
// Each put is followed by XSync, as a program that draws its next picture into the same shared
// memory must wait until the server has read the last one. Runs until it is killed or its window
// is closed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr std::int64_t kIntervalMs = 100;

std::int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::printf("usage: %s\nShows a 600 x 400 picture ten times a second with MIT-SHM; ends when killed.\n", argv[0]);
    return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x11_floor: cannot open the display\n");
    return 1;
  }
  if (!XShmQueryExtension(display)) {
    std::fprintf(stderr, "x11_floor: the X server has no MIT-SHM\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0, 0, 0);
  XStoreName(display, window, "x11_floor");
  XSelectInput(display, window, ExposureMask);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  const GC gc = XCreateGC(display, window, 0, nullptr);

  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment,
                                  kWidth, kHeight);
  if (image == nullptr) {
    std::fprintf(stderr, "x11_floor: cannot create the shared image\n");
    return 1;
  }
  segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * kHeight, IPC_CREAT | 0600);
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  segment.readOnly = False;
  XShmAttach(display, &segment);
  XSync(display, False);
  shmctl(segment.shmid, IPC_RMID, nullptr);  // removed once both sides have detached
  // A picture with some structure: diagonal bands.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) XPutPixel(image, x, y, static_cast<unsigned long>((x + y) * 0x010203) & 0xFFFFFF);
  }

  XMapWindow(display, window);
  XFlush(display);
  std::int64_t next = NowMs();
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
        XShmDetach(display, &segment);
        XCloseDisplay(display);
        shmdt(segment.shmaddr);
        return 0;
      }
    }
    const std::int64_t now = NowMs();
    if (now >= next) {
      XShmPutImage(display, window, gc, image, 0, 0, 0, 0, kWidth, kHeight, False);
      XSync(display, False);
      next += kIntervalMs;
      if (next <= now) next = now + kIntervalMs;
      continue;
    }
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(next - now));
  }
}
