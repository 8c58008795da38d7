// The text form-file reader on large files, to show that its time grows in step with the file:
//   Properties/N  one TTwirlix holding N stored properties of distinct names. No class publishes
//                 that many, so the reader refuses the file; the time is parsing and checking
//                 up to that refusal, where duplicate names are looked for among all N.
//   Objects/N     a form holding N named TTwirlix components with two values each, read whole:
//                 parsed, checked (names unique on the form), every component made and assigned.
// Google Benchmark fits the growth (BigO): linear means a flat time per line.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "component/twirlix_class.h"
#include "host/formfile/form_reader.h"
#include "host/objects/TForm.h"
#include "host/objects/filer_error.h"

namespace {

std::string many_properties(int count) {
  std::string text = "object Form1: TForm\n  Width = 640\n  Height = 480\n";
  text += "  object Twirlix1: TTwirlix\n";
  for (int i = 0; i < count; ++i) text += "    Stored" + std::to_string(i) + " = 1\n";
  text += "  end\nend\n";
  return text;
}

std::string many_objects(int count) {
  std::string text = "object Form1: TForm\n  Width = 640\n  Height = 480\n";
  for (int i = 0; i < count; ++i) {
    text += "  object Twirlix" + std::to_string(i) + ": TTwirlix\n";
    text += "    DobwdCreate = 2\n    FileNamerastr = 'Rastr.rrr'\n  end\n";
  }
  text += "end\n";
  return text;
}

void prepare() {
  register_twirlix_class();
  // Each TTwirlix notes the temporary directory: from TMPDIR, without making one.
  ::setenv("TMPDIR", "/tmp/", 1);
}

void Properties(benchmark::State& state) {
  prepare();
  const std::string text = many_properties(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(host::read_form(text));
      state.SkipWithError("the reader took a file it should refuse");
    } catch (const host::EReadError&) {
    }
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void Objects(benchmark::State& state) {
  prepare();
  const std::string text = many_objects(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<host::TForm> form = host::read_form(text);
    if (form->ComponentCount() != state.range(0)) state.SkipWithError("components missing");
    state.PauseTiming();  // destroying 100 000 components is not the reader's work
    form.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

BENCHMARK(Properties)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(Objects)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
