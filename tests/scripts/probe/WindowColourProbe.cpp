// Tells whether an X window shows a colour: window_colour_probe WINDOW_ID RED GREEN BLUE
// Exit status 0 when at least one pixel of the window has exactly that colour, 1 when none
// has, 2 when the window cannot be read. The script tests wait on what the till has drawn
// with it, instead of waiting for a time.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
  if (argc != 5) {
    std::fprintf(stderr, "usage: window_colour_probe WINDOW_ID RED GREEN BLUE\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const unsigned long red = std::strtoul(argv[2], nullptr, 0);
  const unsigned long green = std::strtoul(argv[3], nullptr, 0);
  const unsigned long blue = std::strtoul(argv[4], nullptr, 0);

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return 2;
  XWindowAttributes attributes;
  const bool read = XGetWindowAttributes(display, window, &attributes) != 0;
  if (!read || (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor)) {
    XCloseDisplay(display);
    return 2;
  }
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image == nullptr) {
    XCloseDisplay(display);
    return 2;
  }

  // A channel of a TrueColor pixel: its bits under the mask, scaled to 0..255.
  auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    return mask == 0 ? 0UL : ((pixel >> shift) & mask) * 255 / mask;
  };
  bool found = false;
  for (int y = 0; y < image->height && !found; ++y) {
    for (int x = 0; x < image->width && !found; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      found = channel(pixel, image->red_mask) == red && channel(pixel, image->green_mask) == green &&
              channel(pixel, image->blue_mask) == blue;
    }
  }
  XDestroyImage(image);
  XCloseDisplay(display);
  return found ? 0 : 1;
}
