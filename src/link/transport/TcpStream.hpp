#pragma once
// A TCP client to an instrument on Ethernet: a non-blocking connect bounded by a timeout, reads and writes
// waiting on the link's Waiter. Only what the settings name is addressed.

#include <string>

#include "link/transport/ByteStream.hpp"

namespace velmar::link {

class TcpStream final : public ByteStream {
  public:
    TcpStream(std::string host, int port, long connectTimeoutMs, Waiter& waiter)
        : host_(std::move(host)), port_(port), connectTimeoutMs_(connectTimeoutMs), waiter_(waiter) {}
    ~TcpStream() override { Close(); }

    int Open() override;
    void Close() noexcept override;
    bool IsOpen() const override { return fd_ >= 0 && !peerGone_; }
    bool Write(std::span<const std::uint8_t> bytes) override;
    std::size_t Read(std::span<std::uint8_t> bytes, TimePoint deadline) override;
    std::size_t Available() override;
    void Flush() override;
    bool Drain(TimePoint) override { return IsOpen(); }

  private:
    std::string host_;
    int port_;
    long connectTimeoutMs_;
    Waiter& waiter_;
    int fd_ = -1;
    bool peerGone_ = false;
};

}  // namespace velmar::link
