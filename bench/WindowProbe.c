/* Starts a program and watches for its window, for the benchmark and the run
   script.

   WindowProbe measure EXE
       Prints "<ms to window shown and idle> <peak working set KiB>
       <peak private bytes KiB>", then closes the program's windows and waits
       for it to end.
   WindowProbe show EXE READYFILE DONEFILE
       Creates READYFILE once the window is shown and the program idle, then
       closes the program when DONEFILE exists.
   WindowProbe rounds N EXE...
       N rounds in which each EXE starts once, side by side: one after the
       other, in an order that changes each round (see Order), so that no
       program always comes first or after the same one. Each program is ended as soon as it is measured (a
   program asked to close takes Wine seconds to end, which would disturb the next start). Prints one line per
   start: "<round> <EXE> <ms> <working set KiB> <private bytes KiB>"; a start that shows no window is said on
       stderr, the rounds go on, and the exit code is 1.

   "Shown and idle": a visible top-level window of the process exists and the
   process waits for input with none pending (WaitForInputIdle). */
#include <windows.h>

#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static BOOL CALLBACK FindVisible(HWND hwnd, LPARAM param) {
  DWORD* process = (DWORD*)param;
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == process[0] && IsWindowVisible(hwnd)) {
    process[1] = 1;
    return FALSE;
  }
  return TRUE;
}

static BOOL CALLBACK CloseWindows(HWND hwnd, LPARAM param) {
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  if (owner == (DWORD)param && IsWindowVisible(hwnd)) {
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
  }
  return TRUE;
}

static int Shown(PROCESS_INFORMATION* pi) {
  DWORD search[2];
  search[0] = pi->dwProcessId;
  search[1] = 0;
  EnumWindows(FindVisible, (LPARAM)search);
  return search[1] != 0 && WaitForInputIdle(pi->hProcess, 0) == 0;
}

/* Starts `exe` and waits until its window is shown and it is idle; prints
   "<ms> <peak working set KiB> <peak private bytes KiB>" after `prefix` when
   `measure` is set. Returns 0, or 1 when the program did not start or showed
   no window (and was ended). */
static int StartShown(const char* exe, PROCESS_INFORMATION* pi, int measure, const char* prefix) {
  STARTUPINFOA si;
  LARGE_INTEGER frequency, start, now;
  PROCESS_MEMORY_COUNTERS memory;
  int waited;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(exe, NULL, NULL, NULL, FALSE, 0, NULL, NULL, &si, pi)) {
    fprintf(stderr, "WindowProbe: cannot start %s (error %lu)\n", exe, GetLastError());
    return 1;
  }
  for (waited = 0; !Shown(pi); ++waited) {
    if (WaitForSingleObject(pi->hProcess, 1) == WAIT_OBJECT_0 || waited > 60000) {
      fprintf(stderr, "WindowProbe: %s showed no window\n", exe);
      TerminateProcess(pi->hProcess, 1); /* never leave it running unseen */
      WaitForSingleObject(pi->hProcess, 10000);
      CloseHandle(pi->hThread);
      CloseHandle(pi->hProcess);
      return 1;
    }
  }
  QueryPerformanceCounter(&now);
  if (measure) {
    memset(&memory, 0, sizeof memory);
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(pi->hProcess, &memory, sizeof memory);
    printf("%s%.2f %lu %lu\n", prefix,
           (double)(now.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart,
           (unsigned long)(memory.PeakWorkingSetSize / 1024),
           (unsigned long)(memory.PeakPagefileUsage / 1024));
    fflush(stdout);
  }
  return 0;
}

/* The order of round `round` of `count` programs: a Williams design, so that
   over `count` rounds (twice that for an odd count) every program starts
   first equally often and follows every other one equally often; whatever a
   start leaves behind does not always land on the same program. */
static int FirstRound(int count, int position) {
  if (position == 0) {
    return 0;
  }
  return position % 2 == 1 ? (position + 1) / 2 : count - position / 2;
}

static int Order(int round, int count, int position) {
  if (count % 2 == 1 && (round / count) % 2 == 1) {
    position = count - 1 - position; /* the odd count's second half: reversed */
  }
  return (FirstRound(count, position) + round) % count;
}

static int Rounds(int rounds, int count, char** exes) {
  PROCESS_INFORMATION pi;
  char prefix[1024];
  int round, i, failed = 0;
  for (round = 0; round < rounds; ++round) {
    for (i = 0; i < count; ++i) {
      const char* exe = exes[Order(round, count, i)];
      snprintf(prefix, sizeof prefix, "%d %s ", round, exe);
      if (StartShown(exe, &pi, 1, prefix) != 0) {
        ++failed; /* said on stderr; the other starts go on */
        continue;
      }
      TerminateProcess(pi.hProcess, 0);
      WaitForSingleObject(pi.hProcess, 10000);
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    }
  }
  return failed != 0;
}

int main(int argc, char** argv) {
  PROCESS_INFORMATION pi;
  int measure;
  if (argc >= 4 && strcmp(argv[1], "rounds") == 0 && atoi(argv[2]) > 0) {
    return Rounds(atoi(argv[2]), argc - 3, argv + 3);
  }
  if (argc < 3 || (strcmp(argv[1], "measure") != 0 && (strcmp(argv[1], "show") != 0 || argc < 5))) {
    fprintf(stderr, "usage: WindowProbe measure EXE | show EXE READYFILE DONEFILE | rounds N EXE...\n");
    return 2;
  }
  measure = strcmp(argv[1], "measure") == 0;
  if (StartShown(argv[2], &pi, measure, "") != 0) {
    return 1;
  }
  if (!measure) {
    HANDLE ready = CreateFileA(argv[3], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (ready != INVALID_HANDLE_VALUE) {
      CloseHandle(ready);
    }
    while (GetFileAttributesA(argv[4]) == INVALID_FILE_ATTRIBUTES &&
           WaitForSingleObject(pi.hProcess, 100) == WAIT_TIMEOUT) {
    }
  }
  EnumWindows(CloseWindows, (LPARAM)pi.dwProcessId);
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 1);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}
