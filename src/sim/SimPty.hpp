#pragma once
// The pseudo-terminal a simulator answers on: the far end of a serial line that the program opens by the
// slave's path, as it would open a real port.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace velmar::sim {

class SimPty {
  public:
    // Throws std::runtime_error when no pty can be had.
    SimPty();
    ~SimPty() { Close(); }
    SimPty(const SimPty&) = delete;
    SimPty& operator=(const SimPty&) = delete;

    // Non-blocking; the simulator reads and writes here.
    int Master() const { return master_; }
    // What the program opens.
    const std::string& Path() const { return path_; }

    // Hands `bytes` to the line. What does not fit while nobody reads (requests piling up) is dropped after a
    // second in which it took nothing, or when `stop` is set, so that a simulator never hangs on a program
    // that went away; a program throws pending input away before each command anyway. False when bytes were
    // dropped.
    bool Write(const std::vector<std::uint8_t>& bytes, const std::atomic<bool>& stop) const;

    void Close();

  private:
    int master_ = -1;
    int slave_ = -1;  // raw, and held open so that the master never sees a hang-up between two clients
    std::string path_;
};

}  // namespace velmar::sim
