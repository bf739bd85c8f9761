// The process's own memory figures, read from /proc, for the benchmarks that report memory.

#pragma once

#include <malloc.h>

#include <cstring>
#include <fstream>
#include <string>

namespace quintor::benchdata {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), 0 when it is missing.
inline qint64 statusKb(const char *field)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field)));
    }
    return 0;
}

// Starts a new peak: VmHWM reads the current resident size again.
inline void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The resident size in kB after the allocator gave back what it holds unused, so that
// freed temporaries do not count.
inline qint64 trimmedRssKb()
{
    malloc_trim(0);
    return statusKb("VmRSS:");
}

} // namespace quintor::benchdata
