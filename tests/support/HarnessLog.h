// What the harness did about a failure of the platform's own (an input that
// Wine lost, a start that it refused): said on standard error and, for
// tools/stress-test, which counts these, added to the harness log that
// tools/wine-sandbox names in MARQUELL_HARNESS_LOG_WIN.
#pragma once

#include <string>

// Notes one line (without its line end). A harness log that is named but
// cannot be written fails the test: the stress test's counts would be short.
void NoteToHarnessLog(const std::string& line);

// Notes that Wine could not start what (why), at attempt of attempts, as
// the stress test counts it ("step retried: "), then gives Wine a moment.
void BeforeRetryingAStart(const std::string& what, const std::string& why, int attempt, int attempts);
