#pragma once
// What the tests of the C interface need beyond it; not exported.

namespace OrvelUtilInternal {

// The next call runs the start-up again, as in a new process: the tests put
// another fake system in force for each case.
void ForgetStartup();

}  // namespace OrvelUtilInternal
