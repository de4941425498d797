#pragma once
// The pseudo-terminal a simulator answers on: the far end of a serial line that the program opens by the
// slave's path, as it would open a real port.

#include <string>

namespace velmar::sim {

struct SimPty {
    int master = -1;  // non-blocking; the simulator reads and writes here
    int slave = -1;   // raw, and held open so that the master never sees a hang-up between two clients
    std::string path;
};

// Throws std::runtime_error when no pty can be had.
SimPty OpenSimPty();

}  // namespace velmar::sim
