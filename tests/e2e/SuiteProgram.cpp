// Stands for another program of the suite in the end-to-end round trip: it
// links Util, starts it as every suite program does, and prints the setup
// file that it would use, with the other start-up values.
#include <cstdio>

#include "config/Util.h"

int main() {
  Util::LoadSuiteSettings();
  std::printf("AktivIniFil=%s\nExeKatalog=%s\nDataKatalog=%s\n", Util::AktivIniFil.c_str(),
              Util::ExeKatalog.c_str(), Util::DataKatalog.c_str());
  return 0;
}
