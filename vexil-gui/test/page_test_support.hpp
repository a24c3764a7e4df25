// What the page tests share: a fixture that opens one page against a
// simulated mouse, the page's own widgets as short descriptions, the requests
// that reached the mouse, and a check that every text can be brought fully
// into view.
#pragma once

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <hidsim/hidsim.hpp>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>
#include <vexil/hid.hpp>

#include "app.hpp"
#include "headless.hpp"
#include "widgets.hpp"

namespace vexil {

// Readable failure output for request comparisons.
inline void PrintTo(const Report& report, std::ostream* out) {
    *out << fmt::format("txn {:02x} size {:02x} class {:02x} id {:02x} args {:02x}", report.transaction_id,
                        report.data_size, report.command_class, report.command_id,
                        fmt::join(std::span(report.args).first(16), " "));
}

}  // namespace vexil

namespace vexil::gui {

inline void PrintTo(const DeviceState& s, std::ostream* out) {
    const auto shown = [](const auto& value) { return value ? fmt::format("{}", *value) : std::string("-"); };
    *out << fmt::format(
        "{{dpi {}, polling {}, brightness {}, stages {}, battery {}, idle {}}}",
        s.dpi ? fmt::format("{}x{}", s.dpi->x, s.dpi->y) : "-", shown(s.polling_rate_hz), shown(s.brightness),
        s.stages ? fmt::format("{} active {}", s.stages->stages.size(), s.stages->active) : "-",
        s.battery
            ? fmt::format("{}% threshold {}%", s.battery->level_percent, s.battery->low_threshold_percent)
            : "-",
        shown(s.idle_seconds));
}

}  // namespace vexil::gui

namespace vexil::gui::test {

inline const ImVec2 SMALLEST_WINDOW{520.0F, 380.0F};

// A request as the mouse must receive it: header fields and the leading
// argument bytes; everything else zero.
inline Report request(std::uint8_t transaction_id, std::uint8_t command_class, std::uint8_t command_id,
                      std::uint8_t data_size, std::initializer_list<std::uint8_t> args) {
    Report report;
    report.transaction_id = transaction_id;
    report.command_class = command_class;
    report.command_id = command_id;
    report.data_size = data_size;
    std::ranges::copy(args, report.args.begin());
    return report;
}

// The requests written to a mouse since the traffic log was last cleared,
// decoded from the 91-byte feature reports (report id first).
inline std::vector<Report> sent_requests(hidsim::MouseHandle mouse) {
    std::vector<Report> requests;
    for (const std::vector<std::uint8_t>& bytes : hidsim::written_reports(mouse)) {
        EXPECT_EQ(bytes.size(), FEATURE_REPORT_SIZE);
        if (bytes.size() == FEATURE_REPORT_SIZE) {
            requests.push_back(decode_report(std::span(bytes).subspan<1, REPORT_SIZE>()));
        }
    }
    return requests;
}

// Write calls that reached the bus since the log was cleared, failed ones
// included (an unplugged mouse fails them).
inline std::size_t write_attempts() {
    return static_cast<std::size_t>(std::ranges::count_if(
        hidsim::traffic(), [](const hidsim::Traffic& t) { return t.kind == hidsim::Traffic::Kind::Write; }));
}

// The widgets the page drew in the latest frame: everything after the top
// bar (which ends with "Reconnect") and the status line's one label.
inline std::vector<const WidgetRecord*> page_widgets(const Harness& h) {
    const std::vector<WidgetRecord>& all = h.recorder().widgets;
    const auto reconnect = std::ranges::find_if(
        all, [](const WidgetRecord& w) { return w.kind == WidgetKind::Button && w.label == "Reconnect"; });
    std::vector<const WidgetRecord*> page;
    if (reconnect == all.end() || std::next(reconnect) == all.end()) {
        return page;
    }
    for (auto it = std::next(reconnect, 2); it != all.end(); ++it) {
        page.push_back(&*it);
    }
    return page;
}

// One widget as "kind:text", gaps with their height ("gap:16"), colour
// buttons with their colour ("colour:ff0000"), sliders with their value
// ("slider:speed=2").
inline std::string describe(const WidgetRecord& w) {
    switch (w.kind) {
        case WidgetKind::Heading:
            return "heading:" + w.text;
        case WidgetKind::Label:
            return "label:" + w.text;
        case WidgetKind::Slider:
            return fmt::format("slider:{}={}", w.text, w.value);
        case WidgetKind::Button:
            return "button:" + w.text;
        case WidgetKind::Radio:
            return fmt::format("radio:{}{}", w.text, w.chosen ? "*" : "");
        case WidgetKind::Selectable:
            return fmt::format("selectable:{}{}", w.text, w.chosen ? "*" : "");
        case WidgetKind::ColorButton:
            return fmt::format("colour:{:06x}", w.value);
        case WidgetKind::ColorPicker:
            return fmt::format("picker:{:06x}", w.value);
        case WidgetKind::Combo:
            return fmt::format("combo:{}={}", w.text, w.value);
        case WidgetKind::TextField:
            return "field:" + w.text;
        case WidgetKind::Separator:
            return "separator";
        case WidgetKind::Gap:
            return fmt::format("gap:{}", std::lround(w.max.y - w.min.y));
    }
    return "?";
}

inline std::vector<std::string> page_layout(const Harness& h) {
    std::vector<std::string> layout;
    for (const WidgetRecord* w : page_widgets(h)) {
        layout.push_back(describe(*w));
    }
    return layout;
}

// The page's widget of that label drawn in the latest frame, or nullptr.
inline const WidgetRecord* page_widget(const Harness& h, std::string_view label) {
    for (const WidgetRecord* w : page_widgets(h)) {
        if (w->label == label || w->text == label) {
            return w;
        }
    }
    return nullptr;
}

// The screen extent of a widget's drawing, the text after a slider included.
inline ImRect drawn_extent(const WidgetRecord& w) {
    ImRect rect(w.min, w.max);
    if (w.kind == WidgetKind::Slider && !w.text.empty()) {
        rect.Max.x += ImGui::GetStyle().ItemInnerSpacing.x + text_width(w.text);
    }
    return rect;
}

// Scrolls the central area to each of the page's texts in turn and lists
// those that cannot be seen whole inside its clip rectangle.
inline std::vector<std::string> clipped_texts(Harness& h) {
    std::vector<std::string> clipped;
    const std::size_t first = h.recorder().widgets.size() - page_widgets(h).size();
    const std::size_t count = page_widgets(h).size();
    for (std::size_t i = first; i < first + count; ++i) {
        ImGuiWindow* central = ImGui::FindWindowByName("##central");
        if (central == nullptr) {
            return {"(no central area)"};
        }
        const WidgetRecord before = h.recorder().widgets[i];
        if (before.text.empty() && before.kind != WidgetKind::ColorButton) {
            continue;  // gaps, separators
        }
        ImGui::ScrollToRect(central, drawn_extent(before));
        h.frame();
        h.frame();
        const WidgetRecord& after = h.recorder().widgets.at(i);
        const ImRect extent = drawn_extent(after);
        if (after.label != before.label || !central->InnerClipRect.Contains(extent)) {
            clipped.push_back(describe(before));
        }
    }
    return clipped;
}

// Opens a page against one simulated mouse. A record, when given, replaces
// the catalogue record of the opened device (for shapes no record has).
class PageTest : public ::testing::Test {
protected:
    void SetUp() override { hidsim::reset(); }
    void TearDown() override {
        harness.reset();
        hidsim::reset();
    }

    Harness& open(hidsim::MouseConfig config, Tab tab, ImVec2 display = Harness::DEFAULT_DISPLAY) {
        const std::uint16_t product_id = config.product_id;
        mouse = hidsim::add_mouse(std::move(config));
        harness.emplace(std::nullopt, display);
        App& app = harness->app();
        EXPECT_TRUE(app.current_device.has_value()) << app.error.value_or("");
        if (replacement_record && app.current_device && app.hid) {
            app.current_device.reset();
            Result<Transport> transport = Transport::open(*app.hid, RAZER_VENDOR_ID, product_id, 0);
            EXPECT_TRUE(transport.has_value());
            if (transport) {
                app.current_device.emplace(*replacement_record, std::move(*transport));
            }
        }
        app.tab = tab;
        harness->frame();
        hidsim::clear_traffic();
        return *harness;
    }

    Harness& open(std::uint16_t product_id, Tab tab, ImVec2 display = Harness::DEFAULT_DISPLAY) {
        return open(sim_mouse(product_id), tab, display);
    }

    [[nodiscard]] std::vector<Report> sent() const { return sent_requests(mouse); }

    std::optional<DeviceSpec> replacement_record;
    std::optional<Harness> harness;
    hidsim::MouseHandle mouse = -1;
};

// How a failed Apply is handled, for any page's button.
struct FailureCase {
    std::string name;
    std::string button;
    std::uint16_t command;  // hidsim::command_key of the write
    std::string label;      // as handed to App::handle_result
};

// A timeout keeps the device and shows "{label}: {message}", which a later
// success leaves in place; an unplugged mouse drops the device, and the next
// frame shows the no-device screen.
inline void check_failures(Harness& h, hidsim::MouseHandle mouse, const FailureCase& c) {
    App& app = h.app();
    const DeviceState before = app.device_state;

    hidsim::mouse(mouse).command_faults[c.command].status = 0x04;
    ASSERT_TRUE(h.click(c.button));
    const std::string timeout = fmt::format("{}: {}", c.label, DeviceError::command_timeout().message());
    EXPECT_EQ(app.error, timeout);
    EXPECT_TRUE(app.current_device.has_value());
    EXPECT_EQ(app.device_state, before);
    h.frame();
    EXPECT_TRUE(h.shows(timeout));

    hidsim::mouse(mouse).command_faults.clear();
    ASSERT_TRUE(h.click(c.button));
    EXPECT_EQ(app.error, timeout);
    EXPECT_TRUE(app.current_device.has_value());

    hidsim::unplug(mouse);
    ASSERT_TRUE(h.click(c.button));
    EXPECT_EQ(app.error, "Device disconnected. Waiting for replug.");
    EXPECT_FALSE(app.current_device.has_value());
    h.frame();
    EXPECT_TRUE(h.shows("No supported Razer device found"));
    EXPECT_FALSE(h.shows(c.button));
}

}  // namespace vexil::gui::test
