// A shared library that is not a batch-job plug-in: it lacks GetSvrController.
extern "C" int NotAPlugin() { return 42; }
