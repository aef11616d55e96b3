/*
 * Remembers the GTK main thread and runs work on it: at once when already there, otherwise boxed
 * and queued on the default main context.
 */
#include "main_thread.hpp"

#include <glib.h>

#include <thread>

namespace webshell::gtk {
namespace {

std::thread::id g_main_thread;

}  // namespace

void mark_main_thread() {
    g_main_thread = std::this_thread::get_id();
}

bool on_main_thread() {
    return std::this_thread::get_id() == g_main_thread;
}

void run_on_main(std::function<void()> fn) {
    if (on_main_thread()) {
        fn();
        return;
    }
    // Boxed on the heap and freed by the destroy function; G_SOURCE_REMOVE makes the queued call
    // run once.
    auto* boxed = new std::function<void()>(std::move(fn));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace webshell::gtk
