// Runs the suite's start-up through the installed Util and prints the active
// setup file.
#include <cstdio>

#include "config/Util.h"

int main() {
  Util::LoadSuiteSettings();
  std::printf("AktivIniFil=%s\n", Util::AktivIniFil.c_str());
  return Util::AktivIniFil.empty() ? 1 : 0;
}
