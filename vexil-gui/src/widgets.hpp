// The widget kinds the pages draw, as thin functions over Dear ImGui, and an
// optional recorder of what a frame drew (used by the headless tests).
//
// Labels follow ImGui's convention: the part before "##" is shown, the whole
// string is the widget's id. A slider shows its value inside the bar and its
// visible label text after it, so "counts per inch##dpi" gives the suffix
// text and "##brightness" gives none. Widgets of the same label in one window
// (the "X" and "Y" sliders of each stage row) need ImGui::PushID around them
// or distinct "##" suffixes.
#pragma once

#include <imgui.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>
#include <vexil/hid.hpp>

namespace vexil::gui {

enum class WidgetKind : std::uint8_t {
    Heading,
    Label,
    Slider,
    Button,
    Radio,
    Selectable,
    ColorButton,
    Separator,
    Gap,
    ColorPicker,  // the picker a colour button opened, recorded under the button's label
    Combo,        // a drop-down list; its items, while open, are recorded as selectables
    TextField,    // read-only text that can be selected and copied; its text is its contents
};

// One widget as drawn in one frame.
struct WidgetRecord {
    WidgetKind kind = WidgetKind::Label;
    std::string label;       // as passed, "##" suffix included
    std::string text;        // the visible part of the label; of a text field, its contents
    ImVec2 min{}, max{};     // screen rectangle (of a slider: its track only)
    std::int64_t value = 0;  // slider: its value; radio/selectable: its own value; colour: 0xRRGGBB
    bool chosen = false;     // radio/selectable drawn as chosen
    ImVec4 color{};          // text colour of headings and labels
    bool clicked = false;    // button/radio/selectable/colour button reported a click this frame; combo: open

    [[nodiscard]] ImVec2 centre() const { return {(min.x + max.x) / 2.0F, (min.y + max.y) / 2.0F}; }
};

// Collects the widgets of the latest frame drawn while it is installed.
class WidgetRecorder {
public:
    std::vector<WidgetRecord> widgets;
    int frame = -1;  // ImGui frame count the records belong to

    // First widget whose full label or visible text equals `label`.
    [[nodiscard]] const WidgetRecord* find(std::string_view label) const;
    [[nodiscard]] std::vector<const WidgetRecord*> find_all(std::string_view label) const;
    [[nodiscard]] std::vector<const WidgetRecord*> of_kind(WidgetKind kind) const;
};

// Installs a recorder in the current ImGui context (its ImGuiIO::UserData,
// which nothing else in the program uses) for the scope's lifetime.
class RecorderScope {
public:
    explicit RecorderScope(WidgetRecorder& recorder);
    ~RecorderScope();
    RecorderScope(const RecorderScope&) = delete;
    RecorderScope& operator=(const RecorderScope&) = delete;

private:
    void* previous_;
};

enum class Align : std::uint8_t { Left, Centre };

// One line of text in the heading font.
void heading(std::string_view text, Align align = Align::Left);
// One line of plain text.
void label(std::string_view text, Align align = Align::Left);
// One line of plain text in the given colour.
void colored_label(std::string_view text, ImVec4 color);
// Plain text, in the given colour or the theme's, wrapped at the window's
// right edge; recorded as a label.
void wrapped_label(std::string_view text, std::optional<ImVec4> color = std::nullopt);
// The height wrapped_label needs for `text` within `width`.
[[nodiscard]] float wrapped_height(std::string_view text, float width);

// A push button; true in the frame it reports a primary click.
bool button(const char* label);

// Integer slider over the inclusive range [min, max]. The value is clamped
// to the range; with step > 0 a value the user sets snaps to min + k*step
// (never above max). True when the value changed.
bool slider_int(const char* label, int& value, int min, int max, int step = 0);

template <std::integral T>
bool slider(const char* label, T& value, int min, int max, int step = 0) {
    int v = static_cast<int>(value);
    const bool changed = slider_int(label, v, min, max, step);
    value = static_cast<T>(v);
    return changed;
}

// Radio button and selectable label, drawn as chosen when `chosen`; true
// when clicked. `value` is what the recorder stores for it.
bool radio_button(const char* label, bool chosen, std::int64_t value = 0);
bool selectable_label(const char* label, bool chosen, std::int64_t value = 0);

template <typename T>
std::int64_t record_value(T value) {
    if constexpr (std::is_enum_v<T>) {
        return static_cast<std::int64_t>(std::to_underlying(value));
    } else {
        return static_cast<std::int64_t>(value);
    }
}

// Bound forms: chosen when field == value; a click sets field := value.
template <typename T>
bool radio(const char* label, T& field, T value) {
    if (!radio_button(label, field == value, record_value(value))) {
        return false;
    }
    field = value;
    return true;
}

template <typename T>
bool selectable(const char* label, T& field, T value) {
    if (!selectable_label(label, field == value, record_value(value))) {
        return false;
    }
    field = value;
    return true;
}

// A drop-down list showing items[index], as wide as its longest item; a
// click opens it, and choosing an item sets index. True when index changed.
// The recorder stores the index as the combo's value.
bool combo(const char* label, std::size_t& index, std::span<const std::string> items);

// A swatch of an opaque sRGB colour; clicking it opens a picker whose every
// change is written into `color` at once. True when the colour changed.
bool color_button(const char* label, Rgb& color);

// A read-only one-line field showing `text`, which can be selected and
// copied with the keyboard, and after it a "Copy" button that puts the whole
// text on the clipboard; the two as one line. `id`, never shown, tells such
// pairs of one window apart and is the field's recorded label. True in the
// frame the button copied.
bool copyable_text(const char* id, std::string_view text, Align align = Align::Left);

// Empty vertical space of `points` in addition to the usual item spacing
// (at the top of a window: before the first widget).
void gap(float points);
// A horizontal line across the available width.
void separator();
// A vertical line of `height` between two widgets of a row.
void vertical_separator(float height);

// Heights and widths of widgets, for rows.
[[nodiscard]] float heading_height();
[[nodiscard]] float text_height();
[[nodiscard]] float frame_height();                      // buttons, sliders, radio buttons
[[nodiscard]] float text_width(std::string_view label);  // visible part only
[[nodiscard]] float button_width(std::string_view label);
[[nodiscard]] float radio_width(std::string_view label);

// Widgets left to right on one line, each centred vertically in a band of
// `height`. Call next() before every widget with that widget's height.
class Row {
public:
    explicit Row(float height);
    ~Row();  // moves the cursor below the band
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    void next(float item_height);
    // Places the next widget so that it ends at the right edge.
    void next_at_right(float item_height, float item_width);

private:
    ImVec2 start_;
    float height_;
    bool first_ = true;
};

// Widgets left to right, continuing on a new line when the next one would
// not fit the remaining width. Call next() before every widget.
class WrapRow {
public:
    WrapRow() = default;
    void next(float item_width);

private:
    bool first_ = true;
};

}  // namespace vexil::gui
