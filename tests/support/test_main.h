#pragma once

// Several QtTest classes share one executable per subsystem. Each test file registers its
// class with QUINTOR_TEST(Class); QUINTOR_TEST_MAIN runs them all (or the classes named on
// the command line with -class NAME) and fails when any failed.

#include <QCoreApplication>
#include <QObject>
#include <QTest>

#include <functional>
#include <vector>

namespace quintor::test {

struct Registration
{
    const char *name;
    std::function<QObject *()> make;
};

std::vector<Registration> &registry();

struct Registrar
{
    Registrar(const char *name, std::function<QObject *()> make) { registry().push_back({name, std::move(make)}); }
};

// Runs every registered class; argv holds QtTest options (and -class NAME filters).
int runAll(int argc, char **argv);

} // namespace quintor::test

#define QUINTOR_TEST(Class) \
    static const quintor::test::Registrar quintor_registrar_##Class(#Class, [] { return new Class; });

#define QUINTOR_TEST_MAIN(AppClass)                                                                                    \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        AppClass app(argc, argv);                                                                                      \
        return quintor::test::runAll(argc, argv);                                                                      \
    }
