// The setup-file check on files of 64 KiB, 1 MiB and 4 MiB, in bytes per
// second: the rate must not fall as the file grows (the check is linear).
//
//   Ansi     a clean ANSI file: sections of distinct keys, no finding
//   Utf8     the same text saved as UTF-8: a finding on every line with æøå
//   Repeats  one section whose keys all repeat: a finding on every other line
//   Utf16    the ANSI text saved as UTF-16 LE
#include <benchmark/benchmark.h>
#include <string>

#include "config/SetupCheck.h"

namespace {

// Lines of about 40 bytes in sections of 50 keys each, up to `size` bytes.
std::string Lines(std::size_t size, bool utf8, bool repeats) {
  std::string text;
  text.reserve(size + 64);
  const std::string letters = utf8 ? "L\xC3\xA6rer \xC3\x98vinger \xC3\xA5r" : "L\xE6rer \xD8vinger \xE5r";
  for (std::size_t n = 0; text.size() < size; ++n) {
    if (n % 50 == 0 && !repeats) {
      text += "[Seksjon" + std::to_string(n / 50) + "]\r\n";
    } else if (n == 0) {
      text += "[Program]\r\n";
    }
    const std::size_t key = repeats ? n % 2 : n;
    text += "Key" + std::to_string(key) + "=E:\\" + letters + "\\" + std::to_string(n) + "\r\n";
  }
  return text;
}

std::string Utf16(const std::string& ansi) {
  std::string text = "\xFF\xFE";
  for (const char c : ansi) {
    text += c;  // the ANSI text's letters are all below U+0100 here
    text += '\0';
  }
  return text;
}

void Run(benchmark::State& state, const std::string& text) {
  std::size_t findings = 0;
  for (auto _ : state) {
    const Util::SetupCheck check = Util::CheckSetupText(text);
    findings = check.findings.size();
    benchmark::DoNotOptimize(findings);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["findings"] = static_cast<double>(findings);
}

void Ansi(benchmark::State& state) {
  Run(state, Lines(static_cast<std::size_t>(state.range(0)), false, false));
}
void Utf8(benchmark::State& state) {
  Run(state, Lines(static_cast<std::size_t>(state.range(0)), true, false));
}
void Repeats(benchmark::State& state) {
  Run(state, Lines(static_cast<std::size_t>(state.range(0)), false, true));
}
void Utf16File(benchmark::State& state) {
  Run(state, Utf16(Lines(static_cast<std::size_t>(state.range(0)) / 2, false, false)));
}

BENCHMARK(Ansi)->Arg(64 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8)->Arg(64 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(Repeats)->Arg(64 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf16File)->Arg(64 << 10)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
