#pragma once

/** Gives tests ctest labels where the tests are written, so that a build mode picks its tests by
    what they need (`ctest -L threads`) rather than by their names. `test` may be `*` for every
    test of the suite; a parameterised test is named without its instantiation and parameter.

        VELOR_TEST_LABELS (Realtime, *, "threads");
        VELOR_TEST_LABELS (Undo, GesturesFromOtherThreadsAreIgnored, "threads");

    Labels:
    - "threads": an audio thread, the message thread or other threads share an object; the
      thread-sanitiser mode runs these. */
#define VELOR_TEST_LABELS(suiteName, testName, labelList) \
    [[maybe_unused]] static const bool VELOR_TEST_LABELS_NAME (__LINE__) = ::velor::test::labelTests (#suiteName, #testName, labelList)

#define VELOR_TEST_LABELS_NAME(line) VELOR_TEST_LABELS_JOIN (velorTestLabels, line)
#define VELOR_TEST_LABELS_JOIN(a, b) a##b

namespace velor::test
{
/** Records labels for the tests `suite`.`test`; called during static initialisation. */
bool labelTests (const char* suite, const char* test, const char* labels);

/** Writes one line "SUITE TEST LABEL;LABEL..." for every labelled suite or test. */
void printTestLabels();
} // namespace velor::test
