/*
 * Test program entry point, built around a QCoreApplication rather than a GUI application.
 */
#include "test_main.h"
#include <QCoreApplication>
QUINTOR_TEST_MAIN(QCoreApplication)
