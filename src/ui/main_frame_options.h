#pragma once

#include <QString>

namespace quintor {

// What the main window starts with: the project file to open, the settings folder and the
// switches that leave parts of the last session behind.
struct MainFrameOptions
{
    QString fileName = {};
    QString configDir = {};
    bool pso = false;  // do not restore the docking layout
    bool cbso = false; // do not restore the command bars
    bool dlo = false;  // do not reopen the last project
};

} // namespace quintor
