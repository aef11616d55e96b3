/*
 * Entry point: run starts the app and ends the process itself.
 */
#include <orvane/host/run.hpp>

int main() {
    orvane::host::run();
}
