// The widget kinds over Dear ImGui, each recording itself when a recorder is
// installed.
#include "widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "fonts.hpp"

namespace vexil::gui {
namespace {

std::string_view visible_part(std::string_view label) { return label.substr(0, label.find("##")); }

struct Recorded {
    WidgetKind kind;
    std::string_view label;
    std::int64_t value = 0;
    bool chosen = false;
    bool clicked = false;
    ImVec4 color{};
};

// The new record, or nullptr without a recorder.
WidgetRecord* record(const Recorded& item) {
    auto* recorder = static_cast<WidgetRecorder*>(ImGui::GetIO().UserData);
    if (recorder == nullptr) {
        return nullptr;
    }
    // Records describe one frame: the first widget of a new frame drops the
    // previous frame's records.
    const int frame = ImGui::GetFrameCount();
    if (recorder->frame != frame) {
        recorder->widgets.clear();
        recorder->frame = frame;
    }
    recorder->widgets.push_back(WidgetRecord{
        .kind = item.kind,
        .label = std::string(item.label),
        .text = std::string(visible_part(item.label)),
        .min = ImGui::GetItemRectMin(),
        .max = ImGui::GetItemRectMax(),
        .value = item.value,
        .chosen = item.chosen,
        .color = item.color,
        .clicked = item.clicked,
    });
    return &recorder->widgets.back();
}

ImVec4 text_color() { return ImGui::GetStyle().Colors[ImGuiCol_Text]; }

// Moves the cursor so a line of `width` is centred in the available width.
void centre_next(float width) {
    const float avail = ImGui::GetContentRegionAvail().x;
    if (width < avail) {
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::floor((avail - width) / 2.0F));
    }
}

void text_line(std::string_view text, Align align) {
    if (align == Align::Centre) {
        centre_next(ImGui::CalcTextSize(text.data(), text.data() + text.size()).x);
    }
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
}

std::uint8_t to_byte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0F, 1.0F) * 255.0F));
}

std::int64_t packed(Rgb color) { return std::int64_t{color.r} << 16 | std::int64_t{color.g} << 8 | color.b; }

int snap(int value, int min, int max, int step) {
    const int k = (value - min + step / 2) / step;
    int snapped = min + k * step;
    if (snapped > max) {
        snapped -= step;
    }
    return std::max(snapped, min);
}

// Moves the cursor and grows the window's content to reach it, as ImGui up
// to 1.88 did on every move: the gaps and rows move the cursor on without
// an item, which would add a second spacing. ImGui 1.92 no longer grows
// the content on a move and asserts at the window's end when the cursor
// stands past it.
void move_cursor(ImVec2 screen_pos) {
    ImGui::SetCursorScreenPos(screen_pos);
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    window->DC.CursorMaxPos = ImMax(window->DC.CursorMaxPos, screen_pos);
}

}  // namespace

const WidgetRecord* WidgetRecorder::find(std::string_view label) const {
    const auto it = std::ranges::find_if(
        widgets, [&](const WidgetRecord& w) { return w.label == label || w.text == label; });
    return it == widgets.end() ? nullptr : &*it;
}

std::vector<const WidgetRecord*> WidgetRecorder::find_all(std::string_view label) const {
    std::vector<const WidgetRecord*> found;
    for (const WidgetRecord& w : widgets) {
        if (w.label == label || w.text == label) {
            found.push_back(&w);
        }
    }
    return found;
}

std::vector<const WidgetRecord*> WidgetRecorder::of_kind(WidgetKind kind) const {
    std::vector<const WidgetRecord*> found;
    for (const WidgetRecord& w : widgets) {
        if (w.kind == kind) {
            found.push_back(&w);
        }
    }
    return found;
}

RecorderScope::RecorderScope(WidgetRecorder& recorder) : previous_(ImGui::GetIO().UserData) {
    ImGui::GetIO().UserData = &recorder;
}

RecorderScope::~RecorderScope() { ImGui::GetIO().UserData = previous_; }

void heading(std::string_view text, Align align) {
    ImGui::PushFont(heading_font());
    text_line(text, align);
    ImGui::PopFont();
    record({.kind = WidgetKind::Heading, .label = text, .color = text_color()});
}

void label(std::string_view text, Align align) {
    text_line(text, align);
    record({.kind = WidgetKind::Label, .label = text, .color = text_color()});
}

void colored_label(std::string_view text, ImVec4 color) {
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    text_line(text, Align::Left);
    ImGui::PopStyleColor();
    record({.kind = WidgetKind::Label, .label = text, .color = color});
}

void wrapped_label(std::string_view text, std::optional<ImVec4> color) {
    if (color) {
        ImGui::PushStyleColor(ImGuiCol_Text, *color);
    }
    ImGui::PushTextWrapPos(0.0F);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    if (color) {
        ImGui::PopStyleColor();
    }
    record({.kind = WidgetKind::Label, .label = text, .color = color.value_or(text_color())});
}

float wrapped_height(std::string_view text, float width) {
    return ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, width).y;
}

bool button(const char* label) {
    const bool clicked = ImGui::Button(label);
    record({.kind = WidgetKind::Button, .label = label, .clicked = clicked});
    return clicked;
}

bool slider_int(const char* label, int& value, int min, int max, int step) {
    max = std::max(max, min);
    const int before = value;
    int v = std::clamp(value, min, max);
    // Recorded as its frame only (the track), without the text after it.
    const ImVec2 frame{ImGui::CalcItemWidth(), ImGui::GetFrameHeight()};
    // AlwaysClamp also bounds what is typed after a Ctrl+click.
    if (ImGui::SliderInt(label, &v, min, max, "%d", ImGuiSliderFlags_AlwaysClamp) && step > 0) {
        v = snap(v, min, max, step);
    }
    value = std::clamp(v, min, max);
    if (WidgetRecord* recorded = record({.kind = WidgetKind::Slider, .label = label, .value = value})) {
        recorded->max = ImVec2(recorded->min.x + frame.x, recorded->min.y + frame.y);
    }
    return value != before;
}

bool radio_button(const char* label, bool chosen, std::int64_t value) {
    const bool clicked = ImGui::RadioButton(label, chosen);
    record({.kind = WidgetKind::Radio, .label = label, .value = value, .chosen = chosen, .clicked = clicked});
    return clicked;
}

bool selectable_label(const char* label, bool chosen, std::int64_t value) {
    // As wide as its text, so selectables can share a row.
    const bool clicked = ImGui::Selectable(label, chosen, 0, ImVec2(text_width(label), 0.0F));
    record({.kind = WidgetKind::Selectable,
            .label = label,
            .value = value,
            .chosen = chosen,
            .clicked = clicked});
    return clicked;
}

bool combo(const char* label, std::size_t& index, std::span<const std::string> items) {
    const char* preview = index < items.size() ? items[index].c_str() : "";
    float widest = 0.0F;
    for (const std::string& item : items) widest = std::max(widest, text_width(item));
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::SetNextItemWidth(widest + style.FramePadding.x * 2.0F + ImGui::GetFrameHeight());
    const bool open = ImGui::BeginCombo(label, preview);
    // A combo counts as clicked while its list is open.
    record({.kind = WidgetKind::Combo,
            .label = label,
            .value = static_cast<std::int64_t>(index),
            .clicked = open});
    if (!open) return false;
    bool changed = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (selectable_label(items[i].c_str(), i == index, static_cast<std::int64_t>(i)) && i != index) {
            index = i;
            changed = true;
        }
        ImGui::PopID();
    }
    ImGui::EndCombo();
    return changed;
}

bool color_button(const char* label, Rgb& color) {
    constexpr ImGuiColorEditFlags FLAGS =
        ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_InputRGB;
    const ImVec4 swatch{color.r / 255.0F, color.g / 255.0F, color.b / 255.0F, 1.0F};
    ImGui::PushID(label);
    const bool clicked = ImGui::ColorButton(label, swatch, FLAGS);
    record({.kind = WidgetKind::ColorButton, .label = label, .value = packed(color), .clicked = clicked});
    if (clicked) {
        ImGui::OpenPopup("picker");
    }
    bool changed = false;
    if (ImGui::BeginPopup("picker")) {
        float rgb[3] = {swatch.x, swatch.y, swatch.z};
        if (ImGui::ColorPicker3("##picker", rgb, FLAGS)) {
            const Rgb next{to_byte(rgb[0]), to_byte(rgb[1]), to_byte(rgb[2])};
            changed = next != color;
            color = next;
        }
        record({.kind = WidgetKind::ColorPicker, .label = label, .value = packed(color)});
        ImGui::EndPopup();
    }
    ImGui::PopID();
    return changed;
}

bool copyable_text(const char* id, std::string_view text, Align align) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // Wide enough for the whole text and the cursor after it.
    const float field_width =
        ImGui::CalcTextSize(text.data(), text.data() + text.size()).x + 2.0F * style.FramePadding.x + 1.0F;
    if (align == Align::Centre) {
        centre_next(field_width + style.ItemSpacing.x + button_width("Copy"));
    }
    ImGui::PushID(id);
    // ImGui shows a writable buffer; read-only, it never changes it.
    std::string shown(text);
    ImGui::SetNextItemWidth(field_width);
    ImGui::InputText("##field", shown.data(), shown.size() + 1, ImGuiInputTextFlags_ReadOnly);
    if (WidgetRecord* recorded = record({.kind = WidgetKind::TextField, .label = id})) {
        recorded->text = shown;
    }
    ImGui::SameLine();
    const bool copied = button("Copy");
    if (copied) {
        ImGui::SetClipboardText(shown.c_str());
    }
    ImGui::PopID();
    return copied;
}

void gap(float points) {
    // The cursor already stands one item spacing below the previous widget;
    // moving it on (rather than adding an item, which would bring a second
    // spacing) makes the space exactly `points` more than without the gap.
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float height = points * ui_scale();
    move_cursor(ImVec2(start.x, start.y + height));
    if (WidgetRecord* recorded = record({.kind = WidgetKind::Gap, .label = ""})) {
        recorded->min = start;
        recorded->max = ImVec2(start.x, start.y + height);
    }
}

void separator() {
    ImGui::Separator();
    record({.kind = WidgetKind::Separator, .label = ""});
}

void vertical_separator(float height) {
    const ImVec2 top = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(1.0F, height));
    ImGui::GetWindowDrawList()->AddLine(top, ImVec2(top.x, top.y + height),
                                        ImGui::GetColorU32(ImGuiCol_Separator));
    record({.kind = WidgetKind::Separator, .label = ""});
}

float heading_height() {
    const ImFont* font = heading_font();
    return font != nullptr ? loaded_size(*font) * ImGui::GetIO().FontGlobalScale : ImGui::GetTextLineHeight();
}

float text_height() { return ImGui::GetTextLineHeight(); }

float frame_height() { return ImGui::GetFrameHeight(); }

float text_width(std::string_view label) {
    const std::string_view shown = visible_part(label);
    return ImGui::CalcTextSize(shown.data(), shown.data() + shown.size()).x;
}

float button_width(std::string_view label) {
    return text_width(label) + 2.0F * ImGui::GetStyle().FramePadding.x;
}

float radio_width(std::string_view label) {
    const float text = text_width(label);
    return frame_height() + (text > 0.0F ? ImGui::GetStyle().ItemInnerSpacing.x + text : 0.0F);
}

Row::Row(float height) : start_(ImGui::GetCursorScreenPos()), height_(height) {}

Row::~Row() { move_cursor(ImVec2(start_.x, start_.y + height_ + ImGui::GetStyle().ItemSpacing.y)); }

void Row::next(float item_height) {
    if (!first_) {
        ImGui::SameLine();
    }
    first_ = false;
    const float y = start_.y + std::floor((height_ - item_height) / 2.0F);
    move_cursor(ImVec2(ImGui::GetCursorScreenPos().x, y));
    // The row centres every widget itself; ImGui's own baseline shift for
    // text after a framed widget would move it off centre.
    ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset = 0.0F;
}

void Row::next_at_right(float item_height, float item_width) {
    next(item_height);
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    move_cursor(ImVec2(std::max(cursor.x, right - item_width), cursor.y));
}

void WrapRow::next(float item_width) {
    if (!first_) {
        // Where the previous widget ended, as SameLine would continue.
        const float continue_x =
            ImGui::GetCurrentWindow()->DC.CursorPosPrevLine.x + ImGui::GetStyle().ItemSpacing.x;
        const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        if (continue_x + item_width <= right) {
            ImGui::SameLine();
        }
    }
    first_ = false;
}

}  // namespace vexil::gui
