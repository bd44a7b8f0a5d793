// What OrvelUtil.dll costs a program against the static library: a read of
// an integer setting through the DLL and through Util itself, on the same
// file; and loading the DLL with its start-up against loading a DLL that
// does nothing. Run by tools/bench-dll beside OrvelUtil.dll, EmptyDll.dll
// and an Orvel.ini that is the active setup file.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/Util.h"
#include "dll/OrvelUtil.h"

namespace {

double Now() {
  LARGE_INTEGER count;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// Microseconds per call of `work`, the median of `rounds` rounds of `calls`.
template <typename Work>
double PerCall(int rounds, int calls, Work work) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    const double start = Now();
    for (int i = 0; i < calls; ++i) {
      work();
    }
    times.push_back((Now() - start) * 1e6 / calls);
  }
  return Median(times);
}

using StartupFunction = int(ORVELUTIL_CALL*)();
using ReadIntFunction = int(ORVELUTIL_CALL*)(const char*, const char*, int);

template <typename Function>
Function Find(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int main() {
  // Loaded here, not imported, so that each load after a FreeLibrary starts
  // the DLL afresh, start-up included.
  const double load = PerCall(15, 20, [] {
    HMODULE dllModule = LoadLibraryA("OrvelUtil.dll");
    Find<StartupFunction>(dllModule, "OrvelUtil_LoadSuiteSettings")();
    FreeLibrary(dllModule);
  });
  const double empty = PerCall(15, 20, [] { FreeLibrary(LoadLibraryA("EmptyDll.dll")); });
  std::printf("Load, start-up and unload: OrvelUtil.dll %.1f us; an empty DLL %.1f us\n", load, empty);

  HMODULE dllModule = LoadLibraryA("OrvelUtil.dll");
  const auto OrvelUtil_ReadSetupInt = Find<ReadIntFunction>(dllModule, "OrvelUtil_ReadSetupInt");
  Find<StartupFunction>(dllModule, "OrvelUtil_LoadSuiteSettings")();
  Util::LoadSuiteSettings();
  int sink = 0;
  // Interleaved rounds, so that a busy machine slows both alike.
  std::vector<double> dll;
  std::vector<double> staticLib;
  for (int round = 0; round < 15; ++round) {
    dll.push_back(PerCall(1, 2000, [&] { sink += OrvelUtil_ReadSetupInt("Program", "ForInst", 0); }));
    staticLib.push_back(PerCall(1, 2000, [&] { sink += Util::ReadSetupInt("Program", "ForInst", 0); }));
  }
  const double viaDll = Median(dll);
  const double viaStatic = Median(staticLib);
  std::printf("ReadSetupInt: DLL %.2f us, static %.2f us a call; ratio %.3f\n", viaDll, viaStatic,
              viaDll / viaStatic);

  return sink == 42 ? 1 : 0;
}
