#include "docs/api/builder_lock.hpp"

namespace ondrel::docs::api {

std::shared_mutex& docx_builder_lock() {
    static std::shared_mutex lock;
    return lock;
}

}  // namespace ondrel::docs::api
