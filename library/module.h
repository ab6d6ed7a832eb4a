// The library's entry layer: what ties the layers below together, once per loaded library.
#pragma once

namespace varnodelt {

// The whole module's state as a freshly loaded library has it (every layer's values, TabVisu
// emptied), and the panel that DoClick makes wired to the panel at work. Runs at process attach
// and detach (under the loader lock: it waits for nothing) and before every in-process test.
void ResetModule();

}  // namespace varnodelt
