// Test-only library that loads fine but serves no automation class: it lacks
// the factory export.
extern "C" __attribute__((visibility("default"))) int OrvTestNotAFactory() { return 42; }
