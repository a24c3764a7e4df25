/*
 * Runs the GUI one frame at a time without a window: each frame sets the display size and a fixed
 * time step, then draws either the App or a caller's scene between ImGui's NewFrame and Render.
 * Input set between two frames takes effect in the later one, so the click and slider helpers are
 * sequences of input changes and frames. They draw a frame first and look their target up in the
 * recorder, and return false before sending any input when the lookup fails. What the last frame
 * drew then stays in the recorder for the test to inspect.
 */
#include "headless.hpp"

#include <string>
#include <utility>

#include "fonts.hpp"
#include "imgui_input.hpp"

namespace vexil::gui::test {

Harness::Context::Context() : context(ImGui::CreateContext()) {
    // As the window shell does.
    ImGui::GetStyle() = base_style();
    ImGuiIO& io = ImGui::GetIO();
    // With no ini name ImGui neither loads nor saves window settings, so no layout carries over
    // from one test to the next.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The callbacks are captureless and reach the string through this pointer. A Context cannot be
    // copied, so the address holds for as long as the ImGui context does.
    io.ClipboardUserData = &clipboard;
    io.SetClipboardTextFn = [](void* data, const char* text) {
        static_cast<std::string*>(data)->assign(text);
    };
    io.GetClipboardTextFn = [](void* data) -> const char* {
        return static_cast<std::string*>(data)->c_str();
    };
    input::prepare(io);
    // Has to come before the atlas is built below, so that the atlas holds these fonts.
    UiScaler(find_ui_fonts(), ImGui::GetStyle()).set_scale(1.0F);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Asking for the pixels builds the font atlas, which no renderer does here; the pixels
    // themselves go unused.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
}

Harness::Context::~Context() { ImGui::DestroyContext(context); }

Harness::Harness(std::optional<DeviceSelector> selector, ImVec2 display_size,
                 std::filesystem::path models_file)
    : display(display_size) {
    // Emplaced in the body, once the ImGui context, the recorder scope and `now` exist, because
    // the App's constructor already uses the clock.
    app_.emplace(selector, now, std::move(models_file));
}

Harness::Harness(std::function<void()> scene, ImVec2 display_size)
    : display(display_size), scene_(std::move(scene)) {}

Harness::~Harness() { app_.reset(); }

Clock::duration Harness::frame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = display;
    // ImGui's own time advances by a sixtieth of a second per frame, independently of `now`, which
    // stays where the test put it.
    io.DeltaTime = 1.0F / 60.0F;
    ImGui::NewFrame();
    Clock::duration wait{};
    if (app_) {
        wait = app_->update(now);
    } else {
        ImGui::SetNextWindowPos(ImVec2(0.0F, 0.0F));
        ImGui::SetNextWindowSize(display);
        ImGui::Begin("##scene", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        scene_();
        ImGui::End();
    }
    ImGui::Render();
    return wait;
}

Clock::duration Harness::frames(int count) {
    Clock::duration wait{};
    for (int i = 0; i < count; ++i) {
        wait = frame();
    }
    return wait;
}

const WidgetRecord* Harness::find(std::string_view label) const { return recorder_.find(label); }

std::vector<const WidgetRecord*> Harness::find_all(std::string_view label) const {
    return recorder_.find_all(label);
}

std::vector<std::string> Harness::texts(WidgetKind kind) const {
    std::vector<std::string> found;
    for (const WidgetRecord* widget : recorder_.of_kind(kind)) {
        found.push_back(widget->text);
    }
    return found;
}

bool Harness::on_display(ImVec2 point) const {
    // The right and bottom edges are outside: on a display 720 wide, x = 719.5 counts and x = 720
    // does not.
    return point.x >= 0.0F && point.y >= 0.0F && point.x < display.x && point.y < display.y;
}

// Position, press and release each get a frame of their own, because ImGui must see the pointer
// over a widget before the press and the button held before the release.
void Harness::click_at(ImVec2 point) {
    ImGuiIO& io = ImGui::GetIO();
    input::mouse_at(io, point);
    frame();  // hover
    input::primary_button(io, true);
    frame();  // press
    input::primary_button(io, false);
    frame();  // release: buttons, selectables and radios act here
}

bool Harness::click(std::string_view label) { return click(label, 0); }

bool Harness::click(std::string_view label, std::size_t index) {
    frame();  // locate the widget in a layout the next frames repeat
    const std::vector<const WidgetRecord*> widgets = recorder_.find_all(label);
    // The index is checked first, so a label that was not drawn never leads to a read past the
    // end.
    if (index >= widgets.size() || !on_display(widgets[index]->centre())) {
        return false;
    }
    // A copy, because click_at draws three more frames and the recorder then describes the latest
    // of them.
    const WidgetRecord target = *widgets[index];
    click_at(target.centre());
    // The release frame recorded whether the widget saw the click.
    for (const WidgetRecord* widget : recorder_.find_all(target.label)) {
        if (widget->clicked) {
            return true;
        }
    }
    return false;
}

void Harness::enter_frames() {
    ImGuiIO& io = ImGui::GetIO();
    input::enter(io, true);
    frame();
    input::enter(io, false);
    frame();
}

bool Harness::set_slider(std::string_view label, int value) {
    frame();
    const WidgetRecord* slider = recorder_.find(label);
    if (slider == nullptr || slider->kind != WidgetKind::Slider || !on_display(slider->centre())) {
        return false;
    }
    ImGuiIO& io = ImGui::GetIO();
    input::mouse_at(io, slider->centre());
    frame();
    // Ctrl and the button go down before the same frame, so that ImGui sees the press as a
    // Ctrl+click and not as a drag.
    input::ctrl(io, true);
    input::primary_button(io, true);
    frame();  // Ctrl+click turns the slider into a text field, all selected
    input::ctrl(io, false);
    input::primary_button(io, false);
    frame();
    // The typed digits replace the selected text: 1600 is queued as '1', '6', '0', '0' and the
    // next frame takes in all four.
    for (const char c : std::to_string(value)) {
        io.AddInputCharacter(static_cast<unsigned int>(c));
    }
    frame();
    enter_frames();
    return true;
}

bool Harness::press_slider(std::string_view label, float fraction) {
    frame();
    const WidgetRecord* slider = recorder_.find(label);
    if (slider == nullptr || slider->kind != WidgetKind::Slider || !on_display(slider->centre())) {
        return false;
    }
    // One pixel inside the frame at either end reaches the range's ends.
    const float left = slider->min.x + 1.0F;
    const float right = slider->max.x - 1.0F;
    // For a slider from x = 100 to x = 300 the ends are 101 and 299, so a fraction of 0.5 presses
    // at 200.
    click_at(ImVec2(left + (right - left) * fraction, slider->centre().y));
    return true;
}

}  // namespace vexil::gui::test
