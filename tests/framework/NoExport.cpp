// A shared library that is no plug-in: it lacks the controller export.
extern "C" int NotAPlugin() { return 42; }
