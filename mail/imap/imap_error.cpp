#include "mail/imap/imap_error.hpp"

namespace ondrel::mail::imap {

std::string ImapError::description() const {
    switch (kind_) {
        case Kind::Io: return "io: " + text_;
        case Kind::Bad: return "bad response: " + text_;
        case Kind::No: return "no response: " + text_;
        case Kind::ConnectionLost: return "connection lost";
        case Kind::Parse: return "parse: " + text_;
        case Kind::Validate: return "validate: " + text_;
        case Kind::Append:
            return text_.empty() ? "could not append mail to mailbox" : "could not append mail to mailbox: " + text_;
    }
    return {};
}

}  // namespace ondrel::mail::imap
