// For the tests that show real windows under a virtual X server: keeps the
// OpenGL driver the process loaded (Mesa's *_dri.so) in memory until the
// process ends. Mesa unloads it when the X display closes, before
// LeakSanitizer scans the memory at exit; the blocks the driver's own tables
// still point to would then be reported as leaked, from a library that no
// longer has a name. Call it while the application object still exists.
#pragma once

void keepGlDriverLoaded();
