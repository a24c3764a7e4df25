// com.canonical.dbusmenu on sd-bus: the layout, the items' properties, and
// the events a host sends when an item is clicked or the menu opens.
#include "dbus_menu.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "status_notifier_item.hpp"

namespace vexil::tray::dbus {
namespace {

constexpr const char* MENU_INTERFACE = "com.canonical.dbusmenu";
// The order here is the order of the items in the layout. ROOT is left out because it is their
// container; known() adds it back.
constexpr std::array<std::int32_t, 4> CHILDREN = {LINE, OPEN, REFRESH, QUIT};

// sd-bus hands each handler the pointer that start() registered, which is the DbusMenu itself.
DbusMenu& menu(void* self) { return *static_cast<DbusMenu*>(self); }

template <typename Range, typename Value>
bool contains(const Range& range, const Value& value) {
    return std::ranges::find(range, value) != std::ranges::end(range);
}

bool known(std::int32_t id) { return id == ROOT || contains(CHILDREN, id); }

// An underscore marks a mnemonic in dbusmenu labels; a literal one is doubled.
std::string label_text(std::string_view text) {
    std::string label;
    for (const char c : text) {
        label += c;
        // "a_b" becomes "a__b", which the host shows as "a_b" again.
        if (c == '_') label += '_';
    }
    return label;
}

using Value = std::variant<std::string, bool>;
// The name is a view, so it must refer to text that outlives the Property; properties() uses
// literals.
struct Property {
    std::string_view name;
    Value value;
};

// The single source of item properties for GetLayout, GetGroupProperties, GetProperty and the
// update signal, built afresh on each call so that the line is current. Properties not listed take
// the protocol's defaults, which is why only LINE mentions "enabled". An unknown id gives an empty
// list.
std::vector<Property> properties(std::int32_t id, const std::string& line) {
    switch (id) {
        case ROOT:
            // Tells the host that this item has children to show.
            return {{"children-display", std::string("submenu")}};
        case LINE:
            // Only this label passes through label_text: its text comes from outside, while the
            // fixed labels below hold no underscore.
            return {{"label", label_text(line)}, {"enabled", false}};
        case OPEN:
            return {{"label", std::string("Open Vexil")}};
        case REFRESH:
            return {{"label", std::string("Refresh")}};
        case QUIT:
            return {{"label", std::string("Quit")}};
        default:
            return {};
    }
}

// A variant is written as its content's signature followed by the value. sd-bus takes a "b" as an
// int, hence the 1 or 0.
int append_value(sd_bus_message* message, const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value))
        return sd_bus_message_append(message, "v", "s", text->c_str());
    return sd_bus_message_append(message, "v", "b", std::get<bool>(value) ? 1 : 0);
}

// Reads an "as" of property names; empty means all.
int read_names(sd_bus_message* message, std::vector<std::string>& names) {
    int r = sd_bus_message_enter_container(message, 'a', "s");
    // Reading gives 0 at the end of the array, which ends the loop without being an error, while a
    // negative result stays in r for the caller. Names are copied because the pointer refers to
    // the message's own memory.
    const char* name = nullptr;
    while (r >= 0 && (r = sd_bus_message_read(message, "s", &name)) > 0) names.emplace_back(name);
    if (r >= 0) r = sd_bus_message_exit_container(message);
    return r;
}

// a{sv} of the item's properties that `names` asks for.
int append_properties(sd_bus_message* message, std::int32_t id, const std::string& line,
                      std::span<const std::string> names) {
    // Each step runs only while r is not negative, so the first failure is kept and falls through
    // to the caller. The other append helpers follow the same pattern.
    int r = sd_bus_message_open_container(message, 'a', "{sv}");
    for (const Property& property : properties(id, line)) {
        if (!names.empty() && !contains(names, property.name)) continue;
        if (r >= 0) r = sd_bus_message_open_container(message, 'e', "sv");
        // sd-bus needs a terminated string, which a string_view does not promise; the temporary
        // lives until the call returns.
        if (r >= 0) r = sd_bus_message_append(message, "s", std::string(property.name).c_str());
        if (r >= 0) r = append_value(message, property.value);
        if (r >= 0) r = sd_bus_message_close_container(message);
    }
    if (r >= 0) r = sd_bus_message_close_container(message);
    return r;
}

// (ia{sv}av): the item, then its children down to `depth` (-1: all).
int append_layout(sd_bus_message* message, std::int32_t id, int depth, const std::string& line,
                  std::span<const std::string> names) {
    // Calls itself once per child. Only ROOT has children, so the recursion goes no deeper than
    // two levels.
    int r = sd_bus_message_open_container(message, 'r', "ia{sv}av");
    if (r >= 0) r = sd_bus_message_append(message, "i", id);
    if (r >= 0) r = append_properties(message, id, line, names);
    // Opened for items without children too: the signature demands the array, even an empty one.
    if (r >= 0) r = sd_bus_message_open_container(message, 'a', "v");
    // With depth 1 the children are written with depth 0 and the recursion stops; with depth 0
    // ROOT gets an empty array. A depth of -1 only moves further from 0, so it never cuts anything
    // off.
    if (id == ROOT && depth != 0) {
        for (const std::int32_t child : CHILDREN) {
            // A D-Bus signature cannot refer to itself, so each child travels inside a variant.
            if (r >= 0) r = sd_bus_message_open_container(message, 'v', "(ia{sv}av)");
            if (r >= 0) r = append_layout(message, child, depth - 1, line, names);
            if (r >= 0) r = sd_bus_message_close_container(message);
        }
    }
    if (r >= 0) r = sd_bus_message_close_container(message);
    if (r >= 0) r = sd_bus_message_close_container(message);
    return r;
}

// The layout never changes shape: one revision.
constexpr std::uint32_t REVISION = 1;

// A method return for `call` (null, with `r` set, when it cannot be made).
Message method_return(sd_bus_message* call, int& r) {
    sd_bus_message* reply = nullptr;
    r = sd_bus_message_new_method_return(call, &reply);
    // The handle takes over the new message's reference, so a handler that gives up halfway still
    // releases its unfinished reply.
    return Message(reply);
}

// Sends `reply` once everything appended to it succeeded.
int send(const Message& reply, int r) { return r < 0 ? r : sd_bus_send(nullptr, reply.get(), nullptr); }

// The array is read in place and then copied out of the message. Its size is in bytes: 12 bytes
// are three ids.
int read_ids(sd_bus_message* message, std::vector<std::int32_t>& ids) {
    const void* data = nullptr;
    std::size_t size = 0;
    const int r = sd_bus_message_read_array(message, 'i', &data, &size);
    if (r < 0) return r;
    const auto* first = static_cast<const std::int32_t*>(data);
    ids.assign(first, first + size / sizeof(std::int32_t));
    return r;
}

// Writes the whole array, container included, and takes its length in bytes; an empty span makes
// an empty array.
int append_ids(sd_bus_message* message, std::span<const std::int32_t> ids) {
    return sd_bus_message_append_array(message, 'i', ids.data(), ids.size_bytes());
}

// One event's id and name; its data and timestamp mean nothing here.
int read_event(sd_bus_message* message, std::int32_t& id, std::string& name) {
    const char* text = nullptr;
    int r = sd_bus_message_read(message, "is", &id, &text);
    if (r >= 0) name = text;
    // The unused fields must still be passed over, because event_group can leave the event's
    // struct only once everything in it has been read.
    if (r >= 0) r = sd_bus_message_skip(message, "vu");
    return r;
}

int get_layout(sd_bus_message* call, void* self, sd_bus_error* error) {
    std::int32_t parent = 0;
    std::int32_t depth = 0;
    std::vector<std::string> names;
    int r = sd_bus_message_read(call, "ii", &parent, &depth);
    if (r >= 0) r = read_names(call, names);
    if (r < 0) return r;
    // sd_bus_error_setf fills in the error and returns a negative number; returning that from a
    // handler makes sd-bus answer the call with the error.
    if (!known(parent)) return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "no menu item %d", parent);
    const Message reply = method_return(call, r);
    // Arguments are appended in the order of the vtable's signature: the revision, then the
    // layout.
    if (r >= 0) r = sd_bus_message_append(reply.get(), "u", REVISION);
    if (r >= 0) r = append_layout(reply.get(), parent, depth, menu(self).line(), names);
    return send(reply, r);
}

int get_group_properties(sd_bus_message* call, void* self, sd_bus_error*) {
    std::vector<std::int32_t> ids;
    std::vector<std::string> names;
    int r = read_ids(call, ids);
    if (r >= 0) r = read_names(call, names);
    if (r < 0) return r;
    // An empty list of ids asks for every item, ROOT included.
    if (ids.empty()) ids.assign({ROOT, LINE, OPEN, REFRESH, QUIT});
    const Message reply = method_return(call, r);
    if (r >= 0) r = sd_bus_message_open_container(reply.get(), 'a', "(ia{sv})");
    for (const std::int32_t id : ids) {
        // Ids that do not exist are left out of the reply, so one stale id does not fail the whole
        // request.
        if (!known(id)) continue;
        if (r >= 0) r = sd_bus_message_open_container(reply.get(), 'r', "ia{sv}");
        if (r >= 0) r = sd_bus_message_append(reply.get(), "i", id);
        if (r >= 0) r = append_properties(reply.get(), id, menu(self).line(), names);
        if (r >= 0) r = sd_bus_message_close_container(reply.get());
    }
    if (r >= 0) r = sd_bus_message_close_container(reply.get());
    return send(reply, r);
}

int get_property(sd_bus_message* call, void* self, sd_bus_error* error) {
    std::int32_t id = 0;
    const char* name = nullptr;
    int r = sd_bus_message_read(call, "is", &id, &name);
    if (r < 0) return r;
    // An unknown id has no properties, so it ends in the same error below as an unknown name. So
    // does a property left at its default, such as "visible".
    for (const Property& property : properties(id, menu(self).line())) {
        if (property.name != name) continue;
        const Message reply = method_return(call, r);
        if (r >= 0) r = append_value(reply.get(), property.value);
        return send(reply, r);
    }
    return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "menu item %d has no property %s", id, name);
}

// A click on an item does what it says; other events (hovered, opened,
// closed) need nothing.
void handle_event(DbusMenu& self, std::int32_t id, std::string_view event) {
    // Clicks on ROOT or on the disabled line reach the switch too and fall to its default, doing
    // nothing.
    if (event != "clicked") return;
    switch (id) {
        case OPEN:
            self.actions().open_window();
            break;
        case REFRESH:
            self.actions().ask_reading();
            break;
        case QUIT:
            self.actions().quit();
            break;
        default:
            break;
    }
}

int event(sd_bus_message* call, void* self, sd_bus_error* error) {
    std::int32_t id = 0;
    std::string name;
    if (const int r = read_event(call, id, name); r < 0) return r;
    if (!known(id)) return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "no menu item %d", id);
    // The action is called before the reply is sent, so whatever it does directly delays the
    // answer to the host.
    handle_event(menu(self), id, name);
    return sd_bus_reply_method_return(call, "");
}

// Handles a batch of events in order and answers with the ids that do not exist. Known items are
// acted on even when others in the batch are unknown, and an item clicked twice acts twice.
int event_group(sd_bus_message* call, void* self, sd_bus_error*) {
    std::vector<std::int32_t> unknown;
    int r = sd_bus_message_enter_container(call, 'a', "(isvu)");
    // Entering a struct gives 0 once the array has no more, which ends the loop with r not
    // negative.
    while (r >= 0 && (r = sd_bus_message_enter_container(call, 'r', "isvu")) > 0) {
        std::int32_t id = 0;
        std::string name;
        r = read_event(call, id, name);
        if (r >= 0) r = sd_bus_message_exit_container(call);
        // Events handled before a malformed one have already taken effect; only the reply turns
        // into an error.
        if (r < 0) return r;
        if (known(id)) {
            handle_event(menu(self), id, name);
        } else {
            unknown.push_back(id);
        }
    }
    if (r >= 0) r = sd_bus_message_exit_container(call);
    if (r < 0) return r;
    const Message reply = method_return(call, r);
    if (r >= 0) r = append_ids(reply.get(), unknown);
    return send(reply, r);
}

// The menu opening asks for a reading, which runs after the reply; a
// changed line reaches the open menu through ItemsPropertiesUpdated, so the
// layout itself needs no update.
int about_to_show(sd_bus_message* call, void* self, sd_bus_error*) {
    std::int32_t id = 0;
    const int r = sd_bus_message_read(call, "i", &id);
    if (r < 0) return r;
    // Any other id, known or not, gets the same answer without asking for a reading.
    if (id == ROOT) menu(self).actions().ask_reading();
    return sd_bus_reply_method_return(call, "b", 0);
}

int about_to_show_group(sd_bus_message* call, void* self, sd_bus_error*) {
    std::vector<std::int32_t> ids;
    int r = read_ids(call, ids);
    if (r < 0) return r;
    std::vector<std::int32_t> unknown;
    for (const std::int32_t id : ids) {
        if (!known(id)) unknown.push_back(id);
    }
    // Asks for one reading, however often ROOT appears in the list.
    if (contains(ids, ROOT)) menu(self).actions().ask_reading();
    // No item needs an update (the first list); the second lists unknown ids.
    const Message reply = method_return(call, r);
    if (r >= 0) r = append_ids(reply.get(), {});
    if (r >= 0) r = append_ids(reply.get(), unknown);
    return send(reply, r);
}

// sd-bus has already opened the property's variant in `reply`, so the getters append the bare
// value.
int get_version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*, sd_bus_error*) {
    // The type is spelled out because variadic arguments are not converted: "u" reads an unsigned
    // 32-bit value.
    return sd_bus_message_append(reply, "u", std::uint32_t{3});
}

// Serves two properties, told apart by name. Anything but "TextDirection" gets "normal", so a
// further property needs its own branch or getter.
int get_text(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void*,
             sd_bus_error*) {
    return sd_bus_message_append(reply, "s",
                                 std::string_view(property) == "TextDirection" ? "ltr" : "normal");
}

int get_icon_theme_path(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                        sd_bus_error*) {
    // The 0 is the number of strings that follow: an empty array.
    return sd_bus_message_append(reply, "as", 0);
}

// Each method's signatures must match what its handler reads and appends, in that order. sd-bus
// keeps using the table after registration, so it has to outlive the slot.
const sd_bus_vtable MENU_VTABLE[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Version", "u", get_version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", get_text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", get_text, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", get_icon_theme_path, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", get_layout, 0),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", get_group_properties, 0),
    SD_BUS_METHOD("GetProperty", "is", "v", get_property, 0),
    SD_BUS_METHOD("Event", "isvu", "", event, 0),
    SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", event_group, 0),
    SD_BUS_METHOD("AboutToShow", "i", "b", about_to_show, 0),
    SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", about_to_show_group, 0),
    SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
    SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
    SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

// Both are borrowed and must outlive the menu.
DbusMenu::DbusMenu(sd_bus* bus, TrayActions& actions) : bus_(bus), actions_(&actions) {}

std::expected<void, std::string> DbusMenu::start() {
    sd_bus_slot* slot = nullptr;
    // sd-bus keeps `this` for the handlers, so the menu must stay at its address while object_
    // holds the slot.
    const int r = sd_bus_add_object_vtable(bus_, &slot, MENU_PATH, MENU_INTERFACE, MENU_VTABLE, this);
    if (r < 0) return std::unexpected(bus_failure("cannot export the tray menu", r));
    object_.reset(slot);
    return {};
}

void DbusMenu::show_line(const std::string& line) {
    // Stored before anything is sent, so a host that asks for the layout gets the new line even if
    // the signal fails.
    line_ = line;
    sd_bus_message* signal_raw = nullptr;
    int r = sd_bus_message_new_signal(bus_, &signal_raw, MENU_PATH, MENU_INTERFACE, "ItemsPropertiesUpdated");
    if (r < 0) return;
    const Message signal(signal_raw);
    // Limits the signal to what changed; without it "enabled" would be sent again each time.
    const std::string names[] = {"label"};
    r = sd_bus_message_open_container(signal.get(), 'a', "(ia{sv})");
    if (r >= 0) r = sd_bus_message_open_container(signal.get(), 'r', "ia{sv}");
    if (r >= 0) r = sd_bus_message_append(signal.get(), "i", std::int32_t{LINE});
    if (r >= 0) r = append_properties(signal.get(), LINE, line_, names);
    if (r >= 0) r = sd_bus_message_close_container(signal.get());
    if (r >= 0) r = sd_bus_message_close_container(signal.get());
    // The second list names properties that went back to their defaults: none here.
    if (r >= 0) r = sd_bus_message_append(signal.get(), "a(ias)", 0);
    if (r >= 0) r = sd_bus_send(bus_, signal.get(), nullptr);
    if (r < 0) {
        if (const auto log = tray_log()) log->warn("{}", bus_failure("cannot update the tray menu", r));
    }
}

}  // namespace vexil::tray::dbus
