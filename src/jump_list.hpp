#pragma once
// The launcher's jump list: the new-document task and the documents opened last, kept in the
// desktop's own places. One thread, "ondrel-jump-lis", does every write; the rest of the process only
// queues messages and never waits for the disk. Recent documents go to the session's
// recently-used.xbel; the task and the ten newest documents become actions of our launcher entry,
// which is rewritten once for all the messages that arrive within a short window.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace ondrel::app {

struct AddRecent {
    std::string path;
};
struct RemoveRecent {
    std::string path;
};
struct ClearRecent {};
struct SetNewTask {
    std::string title;
    std::filesystem::path exe;
    std::string args;
};
using JumpListMessage = std::variant<AddRecent, RemoveRecent, ClearRecent, SetNewTask>;

struct JumpListFiles {
    std::filesystem::path bookmarks;       // recently-used.xbel
    std::filesystem::path launcher_entry;  // our entry in applications/
    std::filesystem::path program;         // what the launcher and its actions start
    std::chrono::milliseconds coalesce{250};
};

inline constexpr std::size_t kJumpListRecentCount = 10;
inline constexpr std::string_view kJumpListAppName = "ondrel";

// The writer thread and its queue. Stopping (the destructor) handles what was queued first.
class JumpListThread {
public:
    explicit JumpListThread(JumpListFiles files);  // throws std::system_error when no thread can start
    ~JumpListThread();
    JumpListThread(const JumpListThread&) = delete;
    JumpListThread& operator=(const JumpListThread&) = delete;

    void send(JumpListMessage message);
    // Returns once every message sent before the call is on disk, a pending rewrite included.
    void flush();
    std::uint64_t launcher_writes() const;

private:
    void run();
    void handle(std::vector<JumpListMessage>& batch);
    void write_launcher();

    JumpListFiles files_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable flushed_cv_;
    std::vector<JumpListMessage> queue_;
    bool stop_ = false;
    std::uint64_t flush_wanted_ = 0;
    std::uint64_t flushed_ = 0;
    std::uint64_t writes_ = 0;
    // Owned by the thread.
    std::deque<std::string> recent_;  // newest first
    std::string task_title_;
    std::string task_args_;
    bool launcher_dirty_ = false;
    std::chrono::steady_clock::time_point deadline_{};
    std::thread thread_;
};

// Once at start-up. Portable mode leaves the desktop's files alone: no thread, no hook.
void start_jump_list(bool portable);
// The recent-document hook: queues the path when the jump list runs and the path is not empty.
void jump_list_note_recent(std::string_view path);
void jump_list_remove_recent(std::string_view path);
void jump_list_clear_recent();
// Checks the module, then queues the task "--surface=<module> --novo" under `title`; a blank title
// or a jump list that does not run changes nothing.
std::expected<void, std::string> jump_list_new_task(std::string_view module, std::string_view title);

}  // namespace ondrel::app
