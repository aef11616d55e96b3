#pragma once
// Entry point of the Orvane Monetization desktop host.

namespace orvane::host {

// Assembles the application and runs its event loop for the rest of the process's life. Never returns:
// the process ends with the loop, and a start-up failure ends it with status 101.
[[noreturn]] void run();

}  // namespace orvane::host
