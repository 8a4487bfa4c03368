#include "src/jump_list.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <system_error>

#include "core/log/log.hpp"
#include "core/text/utf8.hpp"
#include "platform/desktop_entry.hpp"
#include "platform/process.hpp"
#include "platform/recent_bookmarks.hpp"
#include "storage/recent_documents.hpp"

namespace ondrel::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kJumpListTarget = "ondrel_lib::jump_list";
constexpr std::string_view kThreadTarget = "ondrel_lib::jump_list::desktop_impl";

// Words of an argument text, split at blanks ("--surface=docs --novo").
std::vector<std::string> split_arguments(std::string_view args) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < args.size()) {
        const std::size_t end = std::min(args.find(' ', at), args.size());
        if (end > at) words.emplace_back(args.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// A path that is safe to put into a desktop file and that the desktop can open.
bool usable_path(std::string_view path) {
    if (path.empty() || !fs::path(path).is_absolute()) return false;
    if (platform::has_control_character(path)) {
        log::warn(kThreadTarget, "lista de atalhos: caminho com caractere de controle deixado de fora");
        return false;
    }
    return true;
}

}  // namespace

JumpListThread::JumpListThread(JumpListFiles files) : files_(std::move(files)) {
    // Documents registered by earlier runs keep their place in the launcher.
    for (fs::path& p : platform::recent_bookmarks_of(files_.bookmarks, kJumpListAppName, kJumpListRecentCount)) {
        recent_.push_back(p.string());
    }
    thread_ = std::thread([this] { run(); });
}

JumpListThread::~JumpListThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void JumpListThread::send(JumpListMessage message) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(message));
    }
    wake_.notify_one();
}

void JumpListThread::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = ++flush_wanted_;
    wake_.notify_one();
    flushed_cv_.wait(lock, [&] { return flushed_ >= ticket; });
}

std::uint64_t JumpListThread::launcher_writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void JumpListThread::run() {
    pthread_setname_np(pthread_self(), "ondrel-jump-lis");
    std::unique_lock lock(mutex_);
    for (;;) {
        auto ready = [&] { return stop_ || !queue_.empty() || flush_wanted_ > flushed_; };
        if (launcher_dirty_) {
            wake_.wait_until(lock, deadline_, ready);
        } else {
            wake_.wait(lock, ready);
        }
        std::vector<JumpListMessage> batch;
        batch.swap(queue_);
        const std::uint64_t wanted = flush_wanted_;
        const bool stopping = stop_;
        lock.unlock();
        handle(batch);
        const bool due = launcher_dirty_ && std::chrono::steady_clock::now() >= deadline_;
        if (launcher_dirty_ && (due || wanted > flushed_ || stopping)) write_launcher();
        lock.lock();
        if (wanted > flushed_) {
            flushed_ = wanted;
            flushed_cv_.notify_all();
        }
        if (stopping && queue_.empty()) return;
    }
}

void JumpListThread::handle(std::vector<JumpListMessage>& batch) {
    if (batch.empty()) return;
    std::vector<platform::RecentBookmarkChange> changes;
    bool launcher_changed = false;
    using Kind = platform::RecentBookmarkChange::Kind;
    for (JumpListMessage& message : batch) {
        if (auto* add = std::get_if<AddRecent>(&message)) {
            if (!usable_path(add->path)) continue;
            std::erase(recent_, add->path);
            recent_.push_front(add->path);
            if (recent_.size() > kJumpListRecentCount) recent_.pop_back();
            changes.push_back({Kind::Add, add->path});
            launcher_changed = true;
        } else if (auto* remove = std::get_if<RemoveRecent>(&message)) {
            launcher_changed |= std::erase(recent_, remove->path) > 0;
            if (!remove->path.empty()) changes.push_back({Kind::Remove, remove->path});
        } else if (std::holds_alternative<ClearRecent>(message)) {
            launcher_changed |= !recent_.empty();
            recent_.clear();
            changes.push_back({Kind::Clear, {}});
        } else if (auto* task = std::get_if<SetNewTask>(&message)) {
            task_title_ = task->title;
            task_args_ = task->args;
            files_.program = task->exe;
            launcher_changed = true;
        }
    }
    if (!changes.empty()) {
        auto applied = platform::apply_recent_bookmarks(files_.bookmarks, kJumpListAppName, files_.program, changes);
        if (!applied) log::warn(kThreadTarget, "lista de atalhos: o sistema recusou o pedido", {{"error", applied.error()}});
    }
    if (launcher_changed && !launcher_dirty_) {
        launcher_dirty_ = true;
        deadline_ = std::chrono::steady_clock::now() + files_.coalesce;
    }
}

void JumpListThread::write_launcher() {
    launcher_dirty_ = false;
    const std::string program = files_.program.string();
    auto main_exec = platform::exec_line({program});
    if (!main_exec) {
        log::warn(kThreadTarget, "lista de atalhos: caminho do programa com caractere de controle");
        return;
    }
    std::vector<platform::DesktopEntryGroup> actions;
    std::string action_ids;
    if (!text::trim(task_title_).empty()) {
        std::vector<std::string> command{program};
        for (std::string& word : split_arguments(task_args_)) command.push_back(std::move(word));
        if (auto exec = platform::exec_line(command); exec && !platform::has_control_character(task_title_)) {
            actions.push_back({"Desktop Action new-document", {{"Name", task_title_}, {"Exec", *exec}}});
            action_ids += "new-document;";
        }
    }
    std::size_t n = 0;
    for (const std::string& path : recent_) {
        auto exec = platform::exec_line({program, path});
        if (!exec) continue;
        const std::string id = "recent-" + std::to_string(++n);
        actions.push_back({"Desktop Action " + id, {{"Name", fs::path(path).filename().string()}, {"Exec", *exec}}});
        action_ids += id + ";";
    }
    std::vector<platform::DesktopEntryGroup> groups{{"Desktop Entry",
                                                     {{"Type", "Application"},
                                                      {"Name", "Ondrel"},
                                                      {"Exec", *main_exec + " %F"},
                                                      {"Terminal", "false"},
                                                      {"Categories", "Office;"}}}};
    if (!action_ids.empty()) groups.front().keys.emplace_back("Actions", action_ids);
    groups.insert(groups.end(), actions.begin(), actions.end());
    auto written = platform::write_desktop_entry(files_.launcher_entry, groups);
    if (!written) {
        log::warn(kThreadTarget, "lista de atalhos: o sistema recusou o pedido", {{"error", written.error()}});
        return;
    }
    std::lock_guard lock(mutex_);
    ++writes_;
}

// The process-wide sink: set at most once, never cleared. A thread that could not start leaves it
// set with no thread, and every message is then dropped.
namespace {
std::atomic<bool> g_sink_set{false};
JumpListThread* g_thread = nullptr;

JumpListThread* running_thread() { return g_sink_set.load(std::memory_order_acquire) ? g_thread : nullptr; }
}  // namespace

void start_jump_list(bool portable) {
    if (portable) {
        log::info(kJumpListTarget, "lista de atalhos desligada: modo portátil");
        return;
    }
    static std::once_flag once;
    bool first = false;
    std::call_once(once, [&] {
        first = true;
        const fs::path program = platform::executable_path().value_or(fs::path{});
        try {
            // Lives as long as the process, like the sink that holds it.
            g_thread = new JumpListThread({platform::recent_bookmarks_path(),
                                           platform::xdg_data_home() / "applications" / "ondrel.desktop", program});
        } catch (const std::system_error& e) {
            log::warn(kThreadTarget, "lista de atalhos: thread não nasceu — a lista fica parada", {{"error", e.what()}});
        }
        g_sink_set.store(true, std::memory_order_release);
    });
    if (first) storage::set_recent_document_hook(jump_list_note_recent);
}

void jump_list_note_recent(std::string_view path) {
    if (JumpListThread* t = running_thread(); t && !path.empty()) t->send(AddRecent{std::string(path)});
}

void jump_list_remove_recent(std::string_view path) {
    if (JumpListThread* t = running_thread(); t && !path.empty()) t->send(RemoveRecent{std::string(path)});
}

void jump_list_clear_recent() {
    if (JumpListThread* t = running_thread()) t->send(ClearRecent{});
}

std::expected<void, std::string> jump_list_new_task(std::string_view module, std::string_view title) {
    if (module != "docs" && module != "sheets" && module != "slides") {
        std::string quoted = "\"";
        for (char c : module) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return std::unexpected("módulo sem tarefa: " + quoted + "\"");
    }
    const std::string args = "--surface=" + std::string(module) + " --novo";
    auto exe = platform::executable_path();
    if (!exe) return std::unexpected(std::string("caminho do programa: executável não encontrado"));
    if (!g_sink_set.load(std::memory_order_acquire)) return {};
    if (text::trim(title).empty()) return {};
    if (JumpListThread* t = running_thread()) t->send(SetNewTask{std::string(title), *exe, args});
    return {};
}

}  // namespace ondrel::app
