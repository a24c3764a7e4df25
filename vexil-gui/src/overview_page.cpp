// The Overview page: the open device's identity and current settings, and
// the program's version line. It sends nothing to the device.
#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>
#include <vexil/program.hpp>

#include "fonts.hpp"
#include "pages.hpp"
#include "widgets.hpp"

namespace vexil::gui {
namespace {

struct GridRow {
    std::string name;
    std::string value;
    bool dimmed = false;  // a note on the row above, in the theme's dimmed text
};

// Half of the 12 points between columns and the 6 between rows: a table
// cell pads both of its sides.
constexpr float CELL_PADDING_X = 6.0F;
constexpr float CELL_PADDING_Y = 3.0F;

}  // namespace

void show_overview_page(App& app) {
    const DeviceState& state = app.device_state;
    // An identity that could not be read says so; a setting shows as 0.
    const DpiPair dpi = state.dpi.value_or(DpiPair{});
    std::vector<GridRow> rows{{
        {"Device", state.name},
    }};
    // A model added from a probe says so under its name.
    if (app.current_device && is_added_model(app.current_device->device_spec())) {
        rows.push_back({"", "Added from a probe", true});
    }
    rows.insert(rows.end(), {
                                {"Firmware", state.firmware ? session::firmware_text(*state.firmware)
                                                            : std::string(session::UNAVAILABLE)},
                                {"Serial", state.serial.value_or(std::string(session::UNAVAILABLE))},
                                {"DPI", fmt::format("{} x {}", dpi.x, dpi.y)},
                                {"Polling rate", fmt::format("{} Hz", state.polling_rate_hz.value_or(0))},
                                {"Brightness", fmt::format("{}", state.brightness.value_or(0))},
                            });
    // The other lighting zones, once read, in the record's order.
    if (app.current_device && app.current_device->device_spec().lighting) {
        for (const Zone& zone : app.current_device->device_spec().lighting->zones) {
            const auto kept = state.zone_brightness.find(zone.led_id);
            if (kept != state.zone_brightness.end()) {
                rows.push_back({fmt::format("Brightness ({})", zone.name), fmt::format("{}", kept->second)});
            }
        }
    }

    if (mouse_selector(app)) {
        gap(8);
    }

    // Columns as wide as their texts; the table as wide as its columns, so a
    // long value widens the (scrolling) central area instead of being cut.
    constexpr ImGuiTableFlags FLAGS = ImGuiTableFlags_SizingFixedFit | ImGuiTableFlags_NoHostExtendX;
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding,
                        ImVec2(CELL_PADDING_X * ui_scale(), CELL_PADDING_Y * ui_scale()));
    if (ImGui::BeginTable("overview_grid", 2, FLAGS)) {
        // Widths given up front: a table left to fit itself would draw its
        // first frame with empty columns.
        float name_width = 0.0F;
        float value_width = 0.0F;
        for (const GridRow& row : rows) {
            name_width = std::max(name_width, text_width(row.name));
            value_width = std::max(value_width, text_width(row.value));
        }
        ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed, name_width);
        ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthFixed, value_width);
        for (const GridRow& row : rows) {
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            label(row.name);
            ImGui::TableNextColumn();
            if (row.dimmed) {
                colored_label(row.value, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
            } else {
                label(row.value);
            }
        }
        ImGui::EndTable();
    }
    ImGui::PopStyleVar();

    gap(16);
    separator();
    gap(8);
    label(fmt::format("vexil-gui {}", program::version_text()));
}

}  // namespace vexil::gui
