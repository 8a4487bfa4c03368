#include "platform/tray/status_notifier.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace ondrel::platform {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/><arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/><arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/><arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/><arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/><arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/><arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/><arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow"><arg name="id" type="i" direction="in"/><arg name="needUpdate" type="b" direction="out"/></method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/><arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
  </interface>
</node>)xml";

std::string take_error(GError* error) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : "erro desconhecido do D-Bus";
    if (error != nullptr) g_error_free(error);
    return text;
}

}  // namespace

struct StatusNotifier::State {
    TraySpec tray;
    EventSink sink;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* connection = nullptr;
    GDBusNodeInfo* node = nullptr;
    std::vector<guint> registrations;
    std::thread thread;

    ~State() {
        if (loop != nullptr) {
            g_main_context_invoke(context, [](gpointer l) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(l));
                return G_SOURCE_REMOVE;
            }, loop);
        }
        if (thread.joinable()) thread.join();
        if (connection != nullptr) {
            for (guint id : registrations) g_dbus_connection_unregister_object(connection, id);
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        if (node != nullptr) g_dbus_node_info_unref(node);
        if (loop != nullptr) g_main_loop_unref(loop);
        if (context != nullptr) g_main_context_unref(context);
    }

    // The icon as the item's pixmap: ARGB32 in network byte order, from our RGBA rows.
    GVariant* pixmaps() const {
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
        const size_t pixels = size_t{tray.icon_width} * tray.icon_height;
        if (pixels > 0 && tray.icon_rgba.size() == pixels * 4) {
            std::vector<unsigned char> argb(pixels * 4);
            for (size_t i = 0; i < pixels; ++i) {
                argb[i * 4] = tray.icon_rgba[i * 4 + 3];
                argb[i * 4 + 1] = tray.icon_rgba[i * 4];
                argb[i * 4 + 2] = tray.icon_rgba[i * 4 + 1];
                argb[i * 4 + 3] = tray.icon_rgba[i * 4 + 2];
            }
            GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
            g_variant_builder_add(&list, "(ii@ay)", static_cast<gint32>(tray.icon_width),
                                  static_cast<gint32>(tray.icon_height), bytes);
        }
        return g_variant_builder_end(&list);
    }

    GVariant* item_property(const char* name) const {
        const std::string n = name;
        if (n == "Category") return g_variant_new_string("ApplicationStatus");
        if (n == "Id") return g_variant_new_string(tray.id.c_str());
        if (n == "Title") return g_variant_new_string(tray.tooltip.c_str());
        if (n == "Status") return g_variant_new_string("Active");
        if (n == "WindowId") return g_variant_new_int32(0);
        if (n == "IconName") return g_variant_new_string("");
        if (n == "IconPixmap") return pixmaps();
        if (n == "ToolTip") {
            return g_variant_new("(s@a(iiay)ss)", "", pixmaps(), tray.tooltip.c_str(), "");
        }
        if (n == "ItemIsMenu") return g_variant_new_boolean(FALSE);
        if (n == "Menu") return g_variant_new_object_path(kMenuPath);
        return nullptr;
    }

    static GVariant* menu_property(const char* name) {
        const std::string n = name;
        if (n == "Version") return g_variant_new_uint32(3);
        if (n == "TextDirection") return g_variant_new_string("ltr");
        if (n == "Status") return g_variant_new_string("normal");
        if (n == "IconThemePath") return g_variant_new_strv(nullptr, 0);
        return nullptr;
    }

    // Menu entry `id` (1-based; 0 is the root): its properties.
    GVariant* entry_properties(int id) const {
        GVariantBuilder props;
        g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
        if (id == 0) {
            g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
        } else if (id > 0 && static_cast<size_t>(id) <= tray.menu.size()) {
            g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(tray.menu[id - 1].text.c_str()));
            g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(TRUE));
            g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
        }
        return g_variant_builder_end(&props);
    }

    GVariant* layout(int id) const {
        GVariantBuilder children;
        g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
        if (id == 0) {
            for (size_t i = 1; i <= tray.menu.size(); ++i) {
                g_variant_builder_add(&children, "v", layout(static_cast<int>(i)));
            }
        }
        return g_variant_new("(i@a{sv}@av)", id, entry_properties(id), g_variant_builder_end(&children));
    }

    bool valid_entry(int id) const { return id >= 0 && static_cast<size_t>(id) <= tray.menu.size(); }

    void menu_event(int id, const char* event_id) const {
        if (std::string(event_id) != "clicked" || id < 1 || static_cast<size_t>(id) > tray.menu.size()) return;
        TrayEvent event;
        event.kind = TrayEvent::Kind::MenuItem;
        event.item_id = tray.menu[id - 1].id;
        sink(event);
    }

    void call(const char* interface, const char* method, GVariant* params, GDBusMethodInvocation* invocation) const {
        const std::string m = method;
        if (std::string(interface) == "org.kde.StatusNotifierItem") {
            if (m == "Activate") sink(TrayEvent{TrayEvent::Kind::Click, {}});
            // The menu opens on the secondary button, from the Menu property; nothing else here.
            return g_dbus_method_invocation_return_value(invocation, nullptr);
        }
        if (m == "GetLayout") {
            gint32 parent = 0, depth = 0;
            g_variant_get(params, "(ii^a&s)", &parent, &depth, nullptr);
            if (!valid_entry(parent)) {
                return g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.InvalidId", "entrada inexistente");
            }
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", 1u, layout(parent)));
        }
        if (m == "GetGroupProperties") {
            GVariantIter* ids = nullptr;
            g_variant_get(params, "(ai^a&s)", &ids, nullptr);
            GVariantBuilder out;
            g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
            gint32 id = 0;
            while (g_variant_iter_next(ids, "i", &id)) {
                if (valid_entry(id)) g_variant_builder_add(&out, "(i@a{sv})", id, entry_properties(id));
            }
            g_variant_iter_free(ids);
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(@a(ia{sv}))", g_variant_builder_end(&out)));
        }
        if (m == "GetProperty") {
            gint32 id = 0;
            const char* name = nullptr;
            g_variant_get(params, "(i&s)", &id, &name);
            GVariant* props = entry_properties(id);
            GVariant* value = g_variant_lookup_value(props, name, nullptr);
            g_variant_unref(g_variant_ref_sink(props));
            if (value == nullptr) {
                return g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.InvalidProperty", "propriedade inexistente");
            }
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(@v)", g_variant_new_variant(value)));
        }
        if (m == "Event") {
            gint32 id = 0;
            const char* event_id = nullptr;
            g_variant_get(params, "(i&svu)", &id, &event_id, nullptr, nullptr);
            menu_event(id, event_id);
            return g_dbus_method_invocation_return_value(invocation, nullptr);
        }
        if (m == "EventGroup") {
            GVariantIter* events = nullptr;
            g_variant_get(params, "(a(isvu))", &events);
            gint32 id = 0;
            const char* event_id = nullptr;
            while (g_variant_iter_next(events, "(i&svu)", &id, &event_id, nullptr, nullptr)) menu_event(id, event_id);
            g_variant_iter_free(events);
            return g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
        }
        if (m == "AboutToShow") return g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        if (m == "AboutToShowGroup") {
            return g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                          g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
        }
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
    }

    // Connects, exports both objects, takes a well-known name and registers with the watcher; on
    // the service thread, with its context as the thread default.
    Result<void, TextError> export_and_register() {
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (address == nullptr) return fail("sem barramento de sessão: " + take_error(error));
        // A connection of our own: its messages are dispatched in this thread's context only.
        connection = g_dbus_connection_new_for_address_sync(
            address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
        if (connection == nullptr) return fail("sem barramento de sessão: " + take_error(error));
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        node = g_dbus_node_info_new_for_xml(kIntrospection, &error);
        if (node == nullptr) return fail(take_error(error));

        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* method,
               GVariant* params, GDBusMethodInvocation* invocation, gpointer self) {
                static_cast<State*>(self)->call(interface, method, params, invocation);
            },
            [](GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* name, GError** err,
               gpointer self) -> GVariant* {
                auto* s = static_cast<State*>(self);
                GVariant* v = std::string(interface) == "org.kde.StatusNotifierItem" ? s->item_property(name) : menu_property(name);
                if (v == nullptr) g_set_error(err, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "%s", name);
                return v;
            },
            nullptr,
            {}};
        const std::pair<const char*, int> objects[] = {{kItemPath, 0}, {kMenuPath, 1}};
        for (auto [path, which] : objects) {
            guint id = g_dbus_connection_register_object(connection, path, node->interfaces[which], &vtable, this,
                                                         nullptr, &error);
            if (id == 0) return fail(take_error(error));
            registrations.push_back(id);
        }
        const std::string name = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
        GVariant* owned = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "RequestName",
                                                      g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"),
                                                      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        if (owned == nullptr) return fail(take_error(error));
        g_variant_unref(owned);
        GVariant* registered = g_dbus_connection_call_sync(
            connection, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
            "RegisterStatusNotifierItem", g_variant_new("(s)", name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
            nullptr, &error);
        if (registered == nullptr) return fail("nenhum StatusNotifierWatcher aceitou o ícone: " + take_error(error));
        g_variant_unref(registered);
        return {};
    }
};

StatusNotifier::StatusNotifier(std::unique_ptr<State> state) : state_(std::move(state)) {}
StatusNotifier::~StatusNotifier() = default;

Result<std::unique_ptr<StatusNotifier>, TextError> StatusNotifier::start(const TraySpec& tray, EventSink sink) {
    auto state = std::make_unique<State>();
    state->tray = tray;
    state->sink = std::move(sink);
    state->context = g_main_context_new();
    state->loop = g_main_loop_new(state->context, FALSE);
    std::promise<Result<void, TextError>> started;
    auto outcome = started.get_future();
    State* s = state.get();
    state->thread = std::thread([s, &started] {
        g_main_context_push_thread_default(s->context);
        auto exported = s->export_and_register();
        const bool ok = exported.has_value();
        started.set_value(std::move(exported));
        if (ok) g_main_loop_run(s->loop);
        g_main_context_pop_thread_default(s->context);
    });
    if (auto result = outcome.get(); !result) return std::unexpected(result.error());
    return std::unique_ptr<StatusNotifier>(new StatusNotifier(std::move(state)));
}

}  // namespace ondrel::platform
