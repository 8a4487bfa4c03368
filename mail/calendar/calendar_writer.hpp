#pragma once
// Writing one calendar resource on a CalDAV server and removing one: a PUT of the events that
// share a UID (a master and its changed occurrences) as one calendar object, and a DELETE, each
// guarded by If-Match when the caller holds the ETag it last saw, so that a change made meanwhile
// on another device is refused by the server instead of overwritten.
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/secret_text.hpp"
#include "mail/calendar/event.hpp"
#include "mail/calendar/multistatus.hpp"
#include "mail/dav/dav_request.hpp"

namespace ondrel::mail::calendar {

// The text a 412 answer becomes, whatever its body says.
inline constexpr std::string_view kConflictText = "evento foi modificado em outro dispositivo, recarregue";

// The new ETag (empty when the server sent none or one that is not plain visible ASCII). An ETag
// given, even an empty one, goes out unchanged in If-Match; without one the PUT creates or
// replaces whatever is stored.
std::expected<std::string, CalDavError> put_caldav_resource(std::string_view collection, std::string_view user,
                                                            const SecretText& password,
                                                            std::span<const CalendarEvent> events,
                                                            const std::optional<std::string>& etag,
                                                            const dav::DavSettings& settings = {});

// A resource the server does not have (404) counts as deleted.
std::expected<void, CalDavError> delete_caldav_resource(std::string_view collection, std::string_view user,
                                                        const SecretText& password, std::string_view uid,
                                                        const std::optional<std::string>& etag,
                                                        const dav::DavSettings& settings = {});

}  // namespace ondrel::mail::calendar
