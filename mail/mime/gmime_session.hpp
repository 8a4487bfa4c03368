#pragma once
// GMime needs one process-wide initialisation before any use; every caller goes through here.
// Also small owners for GObject references so that no path leaks one.
#include <glib-object.h>

#include <memory>
#include <string_view>

struct _GMimeMessage;

namespace ondrel::mail::detail {

void ensure_gmime();

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object != nullptr) g_object_unref(object);
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFree>;

// The message GMime reads from a copy of `raw`, or null when it cannot read one.
GPtr<_GMimeMessage> parse_gmime_message(std::string_view raw);

}  // namespace ondrel::mail::detail
