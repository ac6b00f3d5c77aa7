// The progress window's cost per record: StepStatus on a shown window, with
// the application's pending events processed as the record loop does.
#include <benchmark/benchmark.h>

#include <memory>

#include "orvane/ui/Application.h"
#include "orvane/ui/StatusForm.h"

namespace {

void BM_StepStatus(benchmark::State& state) {
  orv::TApplicationScope app;
  orv::TfrmStatus form;
  form.ShowStatus("B", "BENCH", 1 << 30, 0);
  for (auto _ : state) form.StepStatus();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepStatus);

}  // namespace
