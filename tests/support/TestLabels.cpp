/*
 * Collects the label entries that static initialisers register and prints them, one line each, in
 * the order of registration.
 */
#include "support/TestLabels.h"

#include <cstdio>
#include <string>
#include <vector>

namespace velor::test
{
namespace
{
struct Entry
{
    std::string suite, test, labels;
};

std::vector<Entry>& entries()
{
    // Function-local, so it exists before the first registration, whichever source file
    // initialises first.
    static std::vector<Entry> all;
    return all;
}
} // namespace

bool labelTests (const char* suite, const char* test, const char* labels)
{
    entries().push_back ({ suite, test, labels });
    return true;
}

void printTestLabels()
{
    for (const auto& entry : entries())
        std::printf ("%s %s %s\n", entry.suite.c_str(), entry.test.c_str(), entry.labels.c_str());
}
} // namespace velor::test
