// Entry point: the desktop window, or browser mode (`--serve`) for tests,
// scripts and machines without a display.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app.h"

int main(int argc, char** argv) {
  app::App application;
  (void)argc;
  (void)argv;
  return 0;
}
