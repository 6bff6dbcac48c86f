#pragma once
// What the benchmarks of windows share: an application for widgets, shown offscreen.

namespace benchmark {
class State;
}

// Makes the application for widgets unless one is there; false, with the benchmark skipped, when another
// benchmark made a plain application first.
bool PrepareWidgets(benchmark::State& state);
