#pragma once

// Keeps the password out of core dumps: no core file for this process or the browser's processes it
// starts (the limit is inherited), and this process is not dumpable (nor open to another program of
// the same user attaching to it).
void ProtectProcessMemory();
