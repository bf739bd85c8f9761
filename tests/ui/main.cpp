/*
 * Builds the UI test executable's main with a QApplication, which widgets need.
 */
#include "test_main.h"

#include <QApplication>

QUINTOR_TEST_MAIN(QApplication)
