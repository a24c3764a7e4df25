// The StatusNotifierItem: its properties, methods and signals on sd-bus,
// and its registration with the watcher.
#include "status_notifier_item.hpp"

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <unistd.h>

#include <ostream>
#include <string_view>

namespace vexil::tray::dbus {
namespace {

// The watcher's bus name and its interface are the same string, WATCHER_NAME, so only the object
// path needs its own constant.
constexpr const char* WATCHER_PATH = "/StatusNotifierWatcher";

// Turns sd-bus's user data back into the item. It is valid only because start() and
// register_with_watcher() pass `this` with each handler; a different pointer type there would
// break this cast without a compile error.
StatusNotifierItem& item(void* self) { return *static_cast<StatusNotifierItem*>(self); }

// The exact strings sent both in the Status property and in the NewStatus signal, so the two
// cannot disagree. A value outside the enumeration ends up as "Passive".
const char* status_text(session::TrayStatus status) {
    switch (status) {
        case session::TrayStatus::Active:
            return "Active";
        case session::TrayStatus::NeedsAttention:
            return "NeedsAttention";
        case session::TrayStatus::Passive:
            break;
    }
    return "Passive";
}

// One getter for the text properties that never change; sd-bus passes the name of the property
// being read, which picks the value.
int get_constant_text(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void*,
                      sd_bus_error*) {
    const std::string_view name = property;
    // Names not matched below, such as IconName and OverlayIconName, stay empty, which leaves the
    // panel to use the pixmaps.
    const char* value = "";
    if (name == "Category") value = "Hardware";
    if (name == "Id") value = "vexil-tray";
    if (name == "Title") value = "Vexil";
    return sd_bus_message_append(reply, "s", value);
}

// Reads the state at the moment of the request, so the answer is whatever show() stored last.
int get_status(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
               sd_bus_error*) {
    return sd_bus_message_append(reply, "s", status_text(item(self).shown().status));
}

// False tells the panel that a plain click should call Activate rather than open the menu.
int get_item_is_menu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                     sd_bus_error*) {
    return sd_bus_message_append(reply, "b", 0);
}

int get_menu(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "o", MENU_PATH);
}

// a(iiay): each size, width and height then the pixels' bytes.
int append_pixmaps(sd_bus_message* message, const std::vector<IconBytes>& icons) {
    // Each step runs only if the previous one succeeded, so the first negative result is what the
    // caller gets. An empty vector still opens and closes the array, giving a valid empty list.
    int r = sd_bus_message_open_container(message, 'a', "(iiay)");
    for (const IconBytes& icon : icons) {
        if (r >= 0) r = sd_bus_message_open_container(message, 'r', "iiay");
        // Icons are square: the one size is sent as both width and height.
        if (r >= 0) r = sd_bus_message_append(message, "ii", icon.size, icon.size);
        if (r >= 0) r = sd_bus_message_append_array(message, 'y', icon.argb.data(), icon.argb.size());
        if (r >= 0) r = sd_bus_message_close_container(message);
    }
    if (r >= 0) r = sd_bus_message_close_container(message);
    return r;
}

int get_icon_pixmap(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                    sd_bus_error*) {
    return append_pixmaps(reply, item(self).icons());
}

// There is no overlay, but the property must still have its declared type, hence an empty array.
int get_empty_pixmap(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                     sd_bus_error*) {
    return append_pixmaps(reply, {});
}

// (sa(iiay)ss): no icon of its own, the line as the title, no description.
int get_tool_tip(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* self,
                 sd_bus_error*) {
    int r = sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
    if (r >= 0) r = sd_bus_message_append(reply, "s", "");
    if (r >= 0) r = append_pixmaps(reply, {});
    if (r >= 0) r = sd_bus_message_append(reply, "ss", item(self).shown().line.c_str(), "");
    if (r >= 0) r = sd_bus_message_close_container(reply);
    return r;
}

// Activating the icon opens the window, as the menu's "Open Vexil" does.
int activate(sd_bus_message* call, void* self, sd_bus_error*) {
    // The click position that comes with the call is not read.
    item(self).actions().open_window();
    return sd_bus_reply_method_return(call, "");
}

// ContextMenu (the menu is ours to show only without a dbusmenu host, and
// every host here has one) and Scroll do nothing.
int ignore(sd_bus_message* call, void*, sd_bus_error*) { return sd_bus_reply_method_return(call, ""); }

// Registered by start() with `this` as user data. Properties marked CONST promise readers that the
// value stays the same while the object exists; Status, the two drawn icons and ToolTip lack the
// flag because show() changes them.
const sd_bus_vtable ITEM_VTABLE[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", get_constant_text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", get_constant_text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", get_constant_text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", get_status, 0, 0),
    SD_BUS_PROPERTY("IconName", "s", get_constant_text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", get_icon_pixmap, 0, 0),
    SD_BUS_PROPERTY("IconThemePath", "s", get_constant_text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("OverlayIconName", "s", get_constant_text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", get_empty_pixmap, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("AttentionIconName", "s", get_constant_text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    // The same drawn icon: a panel that switches to it on NeedsAttention
    // still shows the level.
    SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", get_icon_pixmap, 0, 0),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", get_tool_tip, 0, 0),
    SD_BUS_PROPERTY("ItemIsMenu", "b", get_item_is_menu, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", get_menu, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("Activate", "ii", "", activate, 0),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", activate, 0),
    SD_BUS_METHOD("ContextMenu", "ii", "", ignore, 0),
    SD_BUS_METHOD("Scroll", "is", "", ignore, 0),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
    SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END,
};

// Either error means that nobody owns the watcher's name, which on_registered() treats as a
// desktop without a tray rather than as a refusal.
bool no_watcher(const sd_bus_error* error) {
    return sd_bus_error_has_names(error, SD_BUS_ERROR_SERVICE_UNKNOWN, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
}

}  // namespace

IconBytes network_order(const Pixmap& pixmap) {
    IconBytes icon{.size = pixmap.size, .argb = {}};
    icon.argb.reserve(pixmap.argb.size() * 4);
    for (const std::uint32_t pixel : pixmap.argb) {
        // Shifting from the top byte down gives the same order on any host: the pixel 0x80FF0010
        // becomes 80, FF, 00, 10.
        for (const int shift : {24, 16, 8, 0}) icon.argb.push_back(static_cast<std::uint8_t>(pixel >> shift));
    }
    return icon;
}

// Makes no bus call; start() does that. The bus, actions and stream are borrowed and must outlive
// the item. The process id keeps names apart between processes: process 1234 gets
// org.kde.StatusNotifierItem-1234-1.
StatusNotifierItem::StatusNotifierItem(sd_bus* bus, TrayActions& actions, std::ostream& err)
    : bus_(bus),
      actions_(&actions),
      err_(&err),
      bus_name_(fmt::format("org.kde.StatusNotifierItem-{}-1", getpid())) {}

std::expected<void, std::string> StatusNotifierItem::start() {
    sd_bus_slot* slot = nullptr;
    // The object is exported before the name is taken, so whoever finds the name also finds the
    // item behind it.
    int r = sd_bus_add_object_vtable(bus_, &slot, ITEM_PATH, ITEM_INTERFACE, ITEM_VTABLE, this);
    if (r < 0) return std::unexpected(bus_failure("cannot export the tray item", r));
    object_.reset(slot);
    // With no flags the request does not queue: a name owned by someone else is an error.
    r = sd_bus_request_name(bus_, bus_name_.c_str(), 0);
    if (r < 0) return std::unexpected(bus_failure(fmt::format("cannot take the bus name {}", bus_name_), r));
    // A watcher that starts later (a panel restart) gets the item again.
    const std::string match = fmt::format(
        "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
        "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='{}'",
        WATCHER_NAME);
    slot = nullptr;
    // The watch is in place before the caller first registers, so a watcher appearing in between
    // is not missed.
    r = sd_bus_add_match(bus_, &slot, match.c_str(), on_watcher_owner, this);
    if (r < 0) return std::unexpected(bus_failure("cannot watch for a system tray", r));
    watcher_match_.reset(slot);
    return {};
}

void StatusNotifierItem::register_with_watcher() {
    sd_bus_slot* slot = nullptr;
    // Asynchronous, so a slow panel cannot stall the tray's thread; on_registered() gets the
    // outcome later.
    const int r =
        sd_bus_call_method_async(bus_, &slot, WATCHER_NAME, WATCHER_PATH, WATCHER_NAME,
                                 "RegisterStatusNotifierItem", on_registered, this, "s", bus_name_.c_str());
    if (r < 0) {
        if (const auto log = tray_log()) log->warn("{}", bus_failure("cannot register the tray item", r));
        return;
    }
    // The slot is kept because sd-bus drops the callback of a pending call once its slot is
    // released.
    registration_.reset(slot);
}

int StatusNotifierItem::on_registered(sd_bus_message* reply, void* self, sd_bus_error*) {
    StatusNotifierItem& me = item(self);
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    if (error == nullptr) {
        if (const auto log = tray_log()) log->info("registered with the system tray as {}", me.bus_name_);
    } else if (no_watcher(error)) {
        // The flag is never cleared, so later failed registrations do not repeat the message.
        if (!me.told_no_tray_) *me.err_ << NO_TRAY_MESSAGE << std::endl;
        me.told_no_tray_ = true;
    } else if (const auto log = tray_log()) {
        log->warn("the system tray refused the item: {}", error->message ? error->message : error->name);
    }
    return 0;
}

int StatusNotifierItem::on_watcher_owner(sd_bus_message* signal, void* self, sd_bus_error*) {
    const char* name = nullptr;
    const char* old_owner = nullptr;
    const char* new_owner = nullptr;
    if (sd_bus_message_read(signal, "sss", &name, &old_owner, &new_owner) < 0) return 0;
    // The bus sends this signal when the name is lost too, with an empty new owner. Owners "" then
    // ":1.42" lead to a registration; ":1.42" then "" do not.
    if (new_owner != nullptr && *new_owner != '\0') {
        if (const auto log = tray_log()) log->info("a system tray appeared; registering");
        item(self).register_with_watcher();
    }
    return 0;
}

// With no status the signal has no arguments, and the panel reads the property again. A failed
// send is only logged, as the stored state is already up to date.
void StatusNotifierItem::emit(const char* member, const std::string* status) {
    const int r = status ? sd_bus_emit_signal(bus_, ITEM_PATH, ITEM_INTERFACE, member, "s", status->c_str())
                         : sd_bus_emit_signal(bus_, ITEM_PATH, ITEM_INTERFACE, member, "");
    if (r < 0) {
        if (const auto log = tray_log())
            log->warn("{}", bus_failure(fmt::format("cannot send {}", member), r));
    }
}

void StatusNotifierItem::show(const TrayShown& shown, TrayChanges changed) {
    // Stored before any signal goes out, so a panel that reads back in response gets the new
    // values.
    shown_ = shown;
    if (changed.face) {
        // Rendered only when the face changes; the property getters serve these cached bytes in
        // between.
        icons_.clear();
        for (const int size : ICON_SIZES) icons_.push_back(network_order(render_icon(shown.face, size)));
        emit("NewIcon");
        // Both icon properties share the same pixmaps, so both must be announced.
        emit("NewAttentionIcon");
    }
    if (changed.line) emit("NewToolTip");
    if (changed.status) {
        const std::string status = status_text(shown.status);
        // Unlike the other signals, this one carries the new value itself.
        emit("NewStatus", &status);
    }
}

}  // namespace vexil::tray::dbus
