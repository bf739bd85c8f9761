#pragma once

#include "ui/main_frame_options.h"

#include <QStringList>

namespace quintor {

// The parsed command line: an optional project file and the switches, which are the main
// window's start-up options. A switch may be written "pso", "-pso", "/pso" or "--pso";
// "init" sets all three.
struct COVCommandLineInfo : MainFrameOptions
{
    // args without the program name.
    static COVCommandLineInfo Parse(const QStringList &args);
};

} // namespace quintor
