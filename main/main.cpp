#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/display/Display.h"
#include "main/Program.h"

int main()
{
  std::string error;
  if (!kit::OpenSDLDisplay(&error)) {
    std::fprintf(stderr, "ladora: the display cannot be opened: %s\n", error.c_str());
    return EXIT_FAILURE;
  }
  const int status = RunTill();
  kit::CloseDisplay();
  return status;
}
