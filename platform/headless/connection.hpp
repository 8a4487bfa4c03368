#pragma once
// One driver of the headless host: an accepted socket connection, or standard input and output.
//
// Output never blocks the thread that sends it. Each connection owns a bounded queue of lines:
// a socket is written without blocking (whatever does not fit waits for the event loop of the
// host's I/O thread to report the socket writable); standard output, which may be a terminal or a
// file shared with other processes and so is never switched to non-blocking, has a writer thread
// of its own. A driver that stops reading fills only its own queue; when the queue passes its cap
// the connection is dropped with a log line, and nobody else waits for it.
//
// Input is kept here too, but only the one thread that reads the connection touches it.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>

namespace ondrel::platform::headless {

class Connection {
public:
    // A socket connection, registered with `epoll_fd` by the I/O thread (which alone closes it).
    Connection(int socket_fd, int epoll_fd, size_t output_cap);
    // Standard input and output (or any two descriptors standing for them).
    static std::shared_ptr<Connection> stdio(int in_fd, int out_fd, size_t output_cap);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Queues one line (the newline is added) and starts writing it. Never blocks.
    void write_line(std::string line);
    // Queues one line given in pieces, the last ending with its newline: a large answer is sent
    // as it was written, without being copied behind its frame.
    void write_pieces(std::span<std::string> pieces);
    // The I/O thread's part: writes what the socket takes now. False when the peer is gone.
    bool flush_socket();
    // Stops reading: the I/O thread no longer asks for input, only for room to write. When the
    // input has ended for good (the peer shut its side, or was refused) the connection closes
    // once its invokes are answered and written; when the host stops reading on its way out, it
    // stays for the last lines.
    void stop_reading(bool input_ended);
    // Asks the I/O thread to look at a connection whose input has ended again: with its last
    // invoke answered, it may be ready to close.
    void poke();
    // Whether the connection has ended: peer gone, dropped, or finished and flushed.
    bool finished();
    // Nothing queued or being written (or nothing will ever be written again).
    bool flushed();
    // The I/O thread's part on the way out: no more writes; returns the descriptor to close.
    int detach_socket();
    // Ends the writer thread of standard output once its queue is empty, waiting at most
    // `timeout`; a writer stuck on a driver that does not read is left behind.
    void stop_writer(std::chrono::milliseconds timeout);

    bool is_stdio() const { return is_stdio_; }
    int socket_fd() const { return socket_fd_; }
    int in_fd() const { return in_fd_; }

    // Invokes of this connection not answered yet: a half-closed socket stays open for them.
    std::atomic<size_t> pending{0};

    // Input state, for the reading thread only.
    std::string in;
    size_t in_counted = 0;  // bytes of `in` charged to the host's input budget
    bool skipping = false;  // inside the tail of a line that was too long
    bool read_done = false;

private:
    Connection() = default;
    void send_queued_locked();
    void drop_locked(const char* why);
    void update_interest_locked();
    void run_writer();

    bool is_stdio_ = false;
    int socket_fd_ = -1;
    int epoll_fd_ = -1;
    int in_fd_ = -1;
    int out_fd_ = -1;
    size_t output_cap_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> out_;
    size_t front_sent_ = 0;
    size_t out_bytes_ = 0;      // queued and not yet written, including a line being written
    bool closed_ = false;       // nothing more is written: peer gone or dropped
    bool reading_ = true;
    bool input_ended_ = false;
    bool poked_ = false;
    uint32_t interest_ = 0x001;  // EPOLLIN, as the I/O thread registers a new connection
    bool writer_stopping_ = false;
    bool writer_done_ = false;
    std::thread writer_;
};

}  // namespace ondrel::platform::headless
