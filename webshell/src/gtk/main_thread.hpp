#pragma once
// The GTK main loop owns every widget; other threads reach it only by queueing work onto it.
#include <functional>

namespace webshell::gtk {

// Records the calling thread as the main loop's; called once before the loop starts.
void mark_main_thread();
bool on_main_thread();
// Runs `fn` on the main loop: at once when called there, otherwise queued.
void run_on_main(std::function<void()> fn);

}  // namespace webshell::gtk
