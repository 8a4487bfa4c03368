#include "core/log/init.hpp"

#include "core/fs/private_folder.hpp"
#include "core/log/daily_file.hpp"
#include "core/os_error.hpp"
#include "core/text/utf8.hpp"

#include <atomic>

namespace ondrel::log {
namespace {

// The installed pipeline. It is never destroyed: an emitting thread may still be inside it when
// the guard goes, so the guard only stops its writer. Set once; never cleared.
std::atomic<Logger*> g_logger{nullptr};
std::atomic<bool> g_taken{false};

std::string display(const std::filesystem::path& path) { return text::to_utf8_lossy(path.native()); }

}  // namespace

std::string LogInitError::message() const {
    struct Text {
        std::string operator()(const CreateDir& e) const {
            return "falha ao criar diretório de logs " + e.path + ": " + os_error_text(e.source.value());
        }
        std::string operator()(const OpenFile& e) const {
            return "falha ao abrir arquivo de log " + e.path + ": " + os_error_text(e.source.value());
        }
        std::string operator()(const AlreadyInitialized& e) const {
            return "o registro de logs do processo já foi inicializado: " + e.cause;
        }
    };
    return std::visit(Text{}, value_);
}

namespace detail {

bool target_enabled(Level level, std::string_view target) {
    const Logger* logger = g_logger.load(std::memory_order_acquire);
    return logger != nullptr && logger->enabled(level, target);
}

void dispatch(Level level, std::string_view target, std::string_view message,
              std::initializer_list<Field> fields) {
    Logger* logger = g_logger.load(std::memory_order_acquire);
    if (logger == nullptr) return;
    logger->log(level, target, message, fields);
}

}  // namespace detail

bool flush(std::chrono::milliseconds timeout) {
    Logger* logger = g_logger.load(std::memory_order_acquire);
    return logger != nullptr && logger->flush(timeout);
}

Result<LogGuard, LogInitError> init_logging(const std::filesystem::path& dir,
                                            const time::Clock& clock) {
    if (const std::error_code ec = ondrel::fs::create_private_folders(dir)) {
        return std::unexpected(LogInitError(LogInitError::CreateDir{display(dir), ec}));
    }

    if (g_taken.exchange(true)) {
        return std::unexpected(LogInitError(LogInitError::AlreadyInitialized{
            "init_logging já foi chamado neste processo"}));
    }
    auto logger = Logger::start({dir, Filter::from_environment(), &clock, kQueueCapacity});
    if (!logger) {
        g_taken.store(false);
        return std::unexpected(LogInitError(LogInitError::OpenFile{
            display(dir / daily_file_name(clock.now())),
            std::error_code(logger.error(), std::system_category())}));
    }
    Logger* installed = logger->release();
    g_logger.store(installed, std::memory_order_release);
    detail::g_max_level.store(static_cast<std::uint8_t>(installed->filter().max_level()),
                              std::memory_order_relaxed);
    return LogGuard(installed);
}

LogGuard::LogGuard(LogGuard&& other) noexcept : logger_(std::exchange(other.logger_, nullptr)) {}

LogGuard::~LogGuard() {
    if (logger_ == nullptr) return;
    detail::g_max_level.store(0, std::memory_order_relaxed);
    logger_->shutdown(std::chrono::seconds(5));
}

}  // namespace ondrel::log
