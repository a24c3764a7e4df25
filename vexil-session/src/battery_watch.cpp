// Watching one mouse's battery through the library: finding and opening
// it, reading level and charging, and handing each reading to the rules.
#include <spdlog/spdlog.h>

#include <algorithm>

#include "vexil/session.hpp"

namespace vexil::session {
namespace {

bool is_model(const MouseEntry& mouse, const DeviceSelector& model) {
    return mouse.entry.vendor_id == model.vendor_id && mouse.entry.product_id == model.product_id;
}

// The mouse to watch: the selector's model (nullopt when that model has
// no battery), or the first listed mouse whose model has one.
std::optional<PresentMouse> choose(std::vector<PresentMouse> mice,
                                   const std::optional<DeviceSelector>& selector) {
    const auto chosen = std::ranges::find_if(mice, [&](const PresentMouse& mouse) {
        return selector ? is_model(mouse, *selector) : mouse.spec->battery.has_value();
    });
    if (chosen == mice.end() || !chosen->spec->battery) return std::nullopt;
    return std::move(*chosen);
}

void log_debug(std::string_view what, const DeviceError& error) {
    if (auto log = spdlog::get(std::string(SESSION_LOG_TARGET))) log->debug("{}: {}", what, error.message());
}

}  // namespace

BatteryWatch::BatteryWatch(HidContext& hid, std::optional<DeviceSelector> selector,
                           WarningThresholds thresholds, std::filesystem::path models_file)
    : hid_(&hid),
      added_models_(std::move(models_file)),
      selector_(selector),
      thresholds_(thresholds),
      rules_(thresholds) {}

std::chrono::seconds BatteryWatch::interval() const noexcept {
    return view_.mouse == BatteryView::Mouse::Present ? rules_.interval() : BatteryRules::AWAKE_INTERVAL;
}

BatteryWatch::Update BatteryWatch::read(ClockTime now, ReadingKind kind) {
    if (!device_) open();
    if (!device_) return {view_, std::nullopt};

    Result<BatteryCharge> reading = get_battery_charge(*device_);
    if (!reading && reading.error().kind() == ErrorKind::Disconnected) {
        // Gone: looked for again at the next read. Its unit is remembered,
        // so the same mouse coming back keeps its rules.
        log_debug("the mouse is gone", reading.error());
        device_.reset();
        view_ = BatteryView{};
        return {view_, std::nullopt};
    }
    if (!reading) log_debug("could not read the battery", reading.error());

    const std::optional<BatteryAlert> alert = rules_.record(reading, now, kind);
    view_.charge = rules_.shown();
    view_.read_at = rules_.read_at();
    view_.asleep = rules_.asleep();
    if (!alert) return {view_, std::nullopt};
    return {view_, battery_notice(*alert, view_)};
}

void BatteryWatch::open() {
    (void)added_models_.refresh(*hid_);
    hid_->refresh_device_list();
    std::optional<PresentMouse> mouse = choose(list_present_mice(*hid_), selector_);
    if (!mouse) {
        view_ = BatteryView{};
        return;
    }
    BatteryView view;
    view.mouse = BatteryView::Mouse::Present;
    view.name = mouse->label;
    view.selector = DeviceSelector{mouse->entry.vendor_id, mouse->entry.product_id};
    Result<Device> device = open_mouse(*mouse);
    if (!device) {
        log_debug("could not open the mouse", device.error());
        // Refused is the mouse's own state; any other failure is no mouse.
        if (device.error().kind() == ErrorKind::PermissionDenied) {
            view.mouse = BatteryView::Mouse::Refused;
            view_ = std::move(view);
        } else {
            view_ = BatteryView{};
        }
        return;
    }
    // Another unit is another battery: its readings start afresh.
    std::string unit = unit_path(mouse->entry.path);
    if (unit != device_unit_) {
        rules_ = BatteryRules(thresholds_);
        device_unit_ = std::move(unit);
    }
    device_.emplace(std::move(*device));
    view.charge = rules_.shown();
    view.read_at = rules_.read_at();
    view.asleep = rules_.asleep();
    view_ = std::move(view);
}

}  // namespace vexil::session
